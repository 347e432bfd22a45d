// Colour conversions between 8-bit RGB and HSV.
#include "framework/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

std::uint8_t ClampChannel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// NaN becomes 0, so every later step works on a number from 0 to 1.
double Unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// Rounds to the nearest step: 0.5 * 255 = 127.5 gives 128.
std::uint8_t ToChannel(double unit) { return static_cast<std::uint8_t>(std::lround(Unit(unit) * 255.0)); }

}  // namespace

Color RGB(int red, int green, int blue) { return {ClampChannel(red), ClampChannel(green), ClampChannel(blue)}; }

Color HSV(double hue, double saturation, double value) {
    const double s = Unit(saturation);
    const double v = Unit(value);
    double h = Unit(hue) * 6.0;
    // Only a hue of exactly 1 reaches 6; it wraps to red, so the sector below stays from 0 to 5.
    if (h >= 6.0) h = 0.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    // Example: hue 0.5, s 1, v 1 gives h 3, sector 3, f 0, so p 0 and q 1, which is (0, 255, 255).
    switch (sector) {
    case 0: return {ToChannel(v), ToChannel(t), ToChannel(p)};
    case 1: return {ToChannel(q), ToChannel(v), ToChannel(p)};
    case 2: return {ToChannel(p), ToChannel(v), ToChannel(t)};
    case 3: return {ToChannel(p), ToChannel(q), ToChannel(v)};
    case 4: return {ToChannel(t), ToChannel(p), ToChannel(v)};
    default: return {ToChannel(v), ToChannel(p), ToChannel(q)};
    }
}

double Color::Value() const { return std::max({red, green, blue}) / 255.0; }

double Color::Saturation() const {
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    return high == 0 ? 0.0 : double(high - low) / high;
}

double Color::Hue() const {
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    // A grey has no dominant channel, so its hue is 0 by convention.
    if (high == low) return 0.0;
    const double range = high - low;
    double sixths;
    if (high == red)
        sixths = (green - blue) / range;
    else if (high == green)
        sixths = 2.0 + (blue - red) / range;
    else
        sixths = 4.0 + (red - green) / range;
    // Example: RGB(255, 0, 128) gives (0 - 128) / 255, about -0.502. Adding 6 gives about 5.498,
    // which is a hue of about 0.916.
    if (sixths < 0) sixths += 6.0;
    return sixths / 6.0;
}

}  // namespace fw
