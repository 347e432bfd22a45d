/*
 * Constructs the exception for a script's run-time error; what() returns Message's text.
 */
#include "framework/script/RuntimeException.h"

#include <utility>

namespace fw {

RuntimeException::RuntimeException(String message, int errorNumber)
    : Message(std::move(message)), ErrorNumber(errorNumber) {}

const char* RuntimeException::what() const noexcept { return Message.c_str(); }

}  // namespace fw
