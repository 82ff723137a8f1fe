#pragma once

#include <stdexcept>

namespace Lumek::Crypto {

// A cipher operation failed. Messages describe the data or the key's size,
// never the key itself, so they are safe to write to the engine log.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Lumek::Crypto
