// A colour of three 8-bit channels, made with RGB or HSV as the framework's colour functions do.
#pragma once

#include <cstdint>

namespace fw {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    int Red() const { return red; }
    int Green() const { return green; }
    int Blue() const { return blue; }
    // Hue, saturation and value, each 0 to 1; a grey has hue and saturation 0.
    double Hue() const;
    double Saturation() const;
    double Value() const;

    friend bool operator==(const Color&, const Color&) = default;
};

// Channels outside 0..255 are clamped.
Color RGB(int red, int green, int blue);
// Each of h, s, v from 0 to 1 (clamped); a hue of 1 is the same as 0.
Color HSV(double hue, double saturation, double value);

}  // namespace fw
