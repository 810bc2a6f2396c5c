#pragma once

#include <string>
#include <string_view>
#include <utility>

// A password or key held as text. Its memory is wiped (sodium_memzero) when
// the value is released, replaced or moved from, so a secret does not linger
// in freed memory after its holder is gone. Copies are secrets of their own.
namespace ovidat::common {

// Overwrites the whole buffer of the string with zeros, then empties it.
void wipe(std::string& text) noexcept;

// Overwrites the bytes with zeros in a way the compiler does not leave out.
void wipeBytes(void* data, std::size_t size) noexcept;

class SecretString {
public:
    SecretString() = default;
    SecretString(std::string text) : text_(std::move(text)) {}  // NOLINT: a text becomes a secret implicitly
    SecretString(const char* text) : text_(text) {}             // NOLINT
    SecretString(const SecretString& other) : text_(other.text_) {}
    SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { other.clear(); }
    SecretString& operator=(const SecretString& other);
    SecretString& operator=(SecretString&& other) noexcept;
    ~SecretString() { clear(); }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT: read wherever a text is read
    const char* c_str() const { return text_.c_str(); }
    const char* data() const { return text_.data(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void clear() noexcept { wipe(text_); }

    friend bool operator==(const SecretString& a, const SecretString& b) { return a.text_ == b.text_; }
    friend bool operator==(const SecretString& a, std::string_view b) { return a.text_ == b; }

private:
    std::string text_;
};

}  // namespace ovidat::common
