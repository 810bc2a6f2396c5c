#pragma once

#include <string>

// Reversible protection of settings values (passwords), bound to this computer.
//
// The key is a BLAKE2b digest of the computer's identity, keyed with a digest of
// the installation's pass phrase; a value is sealed with XSalsa20-Poly1305 under
// a fresh random nonce and stored as upper-case hexadecimal text of nonce and
// sealed bytes. A value protected on another computer (or with another pass
// phrase) cannot be unprotected. An empty value is never protected: it stays empty.
namespace ovidat::platform {

class ValueProtection {
public:
    ValueProtection(const std::string& passPhrase, const std::string& machineIdentity);
    ValueProtection(const ValueProtection&) = default;
    ValueProtection& operator=(const ValueProtection&) = default;
    // The key is wiped from memory.
    ~ValueProtection();

    // Identity of this computer: /etc/machine-id, else /var/lib/dbus/machine-id, else the host name.
    static std::string currentMachineIdentity();

    // Upper-case hexadecimal text of the protected value; empty for an empty value.
    std::string protect(const std::string& value) const;
    // The value back; empty for an empty text. Raises ovidat::Error when the text is
    // not a protected value of this computer (damaged, not hexadecimal, odd length,
    // protected elsewhere).
    std::string unprotect(const std::string& text) const;

    static constexpr const char* kUnprotectFailure =
        "Не удалось расшифровать сохраненное значение параметра. Возможно, файл настроек перенесен с другого "
        "компьютера или поврежден. Введите значение заново в настройках программы.";

private:
    unsigned char key_[32];
};

}  // namespace ovidat::platform
