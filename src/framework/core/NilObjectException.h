// The framework's nil-object exception: raised by any access through a missing object.
#pragma once

#include <stdexcept>

namespace fw {

class NilObjectException : public std::runtime_error {
public:
    NilObjectException() : std::runtime_error("nil object access") {}
    explicit NilObjectException(const char* what) : std::runtime_error(what) {}
};

}  // namespace fw
