// The exception a script's run-time error hands to RbScript's RuntimeError event; `Message`
// holds the engine's own text.
#pragma once

#include <exception>

#include "framework/text/Text.h"

namespace fw {

class RuntimeException : public std::exception {
public:
    RuntimeException() = default;
    explicit RuntimeException(String message, int errorNumber = 0);

    const char* what() const noexcept override;

    String Message;
    int ErrorNumber = 0;
};

}  // namespace fw
