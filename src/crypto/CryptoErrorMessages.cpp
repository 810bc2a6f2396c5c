/*
 * Turns crypto provider errors into texts for the user. translate accepts only CryptoError and
 * passes it to translateCrypto, which picks a text by result code. Four codes get texts built from
 * the shared fragments below; the two about a missing revocation list or a missing issuer
 * certificate also set clearCertHash_ as afterChoosing, so that the next refresh of the
 * certificate store runs in full. Every other code keeps the provider's own message.
 */
#include "crypto/CryptoErrorMessages.h"

#include "platform/IniStorage.h"

namespace ovidat::crypto {
namespace {

constexpr const char* kNoFurtherDocuments =
    "Дальнейшая работа приложения в части формирования электронных документов невозможна.\r\n";

constexpr const char* kImportYourself =
    "или импортировать его самостоятельно при помощи\r\n"
    "программного комплекса «Персональный менеджер сертификатов АВЕСТ».";

}  // namespace

CryptoErrorMessages::CryptoErrorMessages(std::function<void()> clearCertHash) : clearCertHash_(std::move(clearCertHash))
{
}

std::optional<platform::ErrorTranslation> CryptoErrorMessages::translate(const std::exception& error) const
{
    // Any other exception type gets nullopt, so this branch leaves it untranslated.
    if (const auto* crypto = dynamic_cast<const CryptoError*>(&error)) return translateCrypto(*crypto);
    return std::nullopt;
}

platform::ErrorTranslation CryptoErrorMessages::translateCrypto(const CryptoError& error) const
{
    platform::ErrorTranslation translation;
    switch (error.resultCode()) {
        case kRevocationListNotFound:
            translation.text = std::string("Не найден список отозванных сертификатов (СОС).\r\n") +
                               kNoFurtherDocuments + "Попробуйте загрузить актуальный СОС с принимающего центра\r\n" +
                               kImportYourself;
            // Clearing the stored digest makes the next store refresh run in full instead of
            // treating the store as unchanged.
            translation.afterChoosing = clearCertHash_;
            break;
        case kIssuerCertificateNotFound:
            translation.text =
                std::string("Не найден сертификат открытого ключа (СОК) издателя личного сертификата.\r\n") +
                kNoFurtherDocuments + "Попробуйте загрузить сертификат издателя с принимающего центра\r\n" +
                kImportYourself;
            translation.afterChoosing = clearCertHash_;
            break;
        case kCertificateRevoked:
            translation.text = std::string("Используемый Вами сертификат отозван удостоверяющим центром.\r\n") +
                               kNoFurtherDocuments + "Необходимо пройти процедуру переиздания сертификата.";
            break;
        case kCertificateSuspended:
            translation.text =
                std::string("Используемый Вами сертификат временно приостановлен удостоверяющим центром.\r\n") +
                kNoFurtherDocuments +
                "Для уточнения возможности и сроков возобновления рекомендуется связаться с контактным лицом "
                "удостоверяющего центра.";
            break;
        default:
            // The default case also covers kNeverShown, so such an error still carries the
            // provider's text; only its neverShown flag differs.
            translation.text = error.what();
            break;
    }
    // Set after the switch, apart from the chosen text.
    translation.neverShown = error.resultCode() == kNeverShown;
    return translation;
}

void CryptoErrorMessages::clearStoredCertHash()
{
    // The default clearCertHash_; each call opens a fresh TIniStorage.
    platform::TIniStorage().deleteValue(platform::Setting::CertHash);
}

}  // namespace ovidat::crypto
