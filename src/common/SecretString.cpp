/*
 * Wipes secret text with sodium_memzero, which the compiler does not drop, and gives SecretString
 * assignments that wipe the old value first.
 */
#include "common/SecretString.h"

#include <sodium.h>

namespace ovidat::common {

void wipeBytes(void* data, std::size_t size) noexcept
{
    if (size != 0) sodium_memzero(data, size);
}

void wipe(std::string& text) noexcept
{
    // The whole capacity: a shorter text may have left older characters behind.
    text.resize(text.capacity());
    if (!text.empty()) ::sodium_memzero(text.data(), text.size());
    text.clear();
}

SecretString& SecretString::operator=(const SecretString& other)
{
    if (this == &other) return *this;
    // The old text is wiped before it is overwritten, because plain assignment could reuse or free
    // its buffer without zeroing it.
    clear();
    text_ = other.text_;
    return *this;
}

SecretString& SecretString::operator=(SecretString&& other) noexcept
{
    if (this == &other) return *this;
    clear();
    text_ = std::move(other.text_);
    other.clear();
    return *this;
}

}  // namespace ovidat::common
