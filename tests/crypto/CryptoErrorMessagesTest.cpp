/*
 * Checks the exception-handler branch that turns provider error codes into user-facing text and,
 * for some codes, asks for the stored certificate digest to be cleared. Each parameter row throws
 * one CryptoError through an ExceptionHandler with the branch installed, then checks the message
 * text, how many times the clearing callback ran, and the single error box the scripted
 * interaction recorded. Separate tests cover a code that produces no box, a non-crypto error that
 * the branch leaves alone, and the default clearing action, which edits the real settings file
 * inside a test environment.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SettingsEnvironment.h"
#include "ScriptedInteraction.h"
#include "app/ExceptionHandling.h"
#include "platform/IniStorage.h"
#include "common/Errors.h"
#include "crypto/CryptoErrorMessages.h"

namespace ovidat::crypto {
namespace {

// One table row: a gtest-safe name, the code to throw, the text expected back, and whether that
// code must trigger digest clearing.
struct CryptoCase {
    const char* name;
    std::uint32_t code;
    std::string text;
    bool clearsCertHash;
};

// gtest uses this overload so a failing row is reported by its name rather than as a raw byte dump
// of the struct.
void PrintTo(const CryptoCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CryptoErrorMessagesTest : public ::testing::TestWithParam<CryptoCase> {};

TEST_P(CryptoErrorMessagesTest, ChoosesTheTextAndClearsTheStoreDigestWhereNeeded)
{
    // Counts calls to the clearing callback so that each row can require exactly one call or none.
    int cleared = 0;
    test::ScriptedInteraction ui;
    app::ExceptionHandler handler(ui);
    handler.addBranch(std::make_unique<CryptoErrorMessages>([&] { ++cleared; }));
    std::string message;
    // The error's own text is given so the last row can show that an unlisted code falls back to
    // it; with true as the last argument, one error box is expected below.
    handler.ExceptionHandling(CryptoError(GetParam().code, "Ошибка провайдера"), message, true);
    EXPECT_EQ(message, GetParam().text);
    EXPECT_EQ(cleared, GetParam().clearsCertHash ? 1 : 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Error);
}

// The name generator turns each row's name into the test suffix, so names must stay valid
// identifiers, as C1 through C5 are.
INSTANTIATE_TEST_SUITE_P(
    Rows, CryptoErrorMessagesTest,
    ::testing::Values(
        CryptoCase{"C1NoRevocationList", 0xE82A0117,
                   "Не найден список отозванных сертификатов (СОС).\r\n"
                   "Дальнейшая работа приложения в части формирования электронных документов невозможна.\r\n"
                   "Попробуйте загрузить актуальный СОС с принимающего центра\r\n"
                   "или импортировать его самостоятельно при помощи\r\n"
                   "программного комплекса «Персональный менеджер сертификатов АВЕСТ».",
                   true},
        CryptoCase{"C2NoIssuerCertificate", 0xE82A010F,
                   "Не найден сертификат открытого ключа (СОК) издателя личного сертификата.\r\n"
                   "Дальнейшая работа приложения в части формирования электронных документов невозможна.\r\n"
                   "Попробуйте загрузить сертификат издателя с принимающего центра\r\n"
                   "или импортировать его самостоятельно при помощи\r\n"
                   "программного комплекса «Персональный менеджер сертификатов АВЕСТ».",
                   true},
        CryptoCase{"C3Revoked", 0xE82A0130,
                   "Используемый Вами сертификат отозван удостоверяющим центром.\r\n"
                   "Дальнейшая работа приложения в части формирования электронных документов невозможна.\r\n"
                   "Необходимо пройти процедуру переиздания сертификата.",
                   false},
        CryptoCase{"C4Suspended", 0xE82A0147,
                   "Используемый Вами сертификат временно приостановлен удостоверяющим центром.\r\n"
                   "Дальнейшая работа приложения в части формирования электронных документов невозможна.\r\n"
                   "Для уточнения возможности и сроков возобновления рекомендуется связаться с контактным лицом "
                   "удостоверяющего центра.",
                   false},
        CryptoCase{"C5Other", 0xE82A0001, "Ошибка провайдера", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// This code yields the error's own text and records no box, even though the call asks for display.
TEST(CryptoErrorMessagesBranchTest, ErrorOfTheSilentCodeIsNeverShown)
{
    test::ScriptedInteraction ui;
    app::ExceptionHandler handler(ui);
    handler.addBranch(std::make_unique<CryptoErrorMessages>([] {}));
    std::string message;
    handler.ExceptionHandling(CryptoError(0xE82A0137, "Операция отменена"), message, true);
    EXPECT_EQ(message, "Операция отменена");
    EXPECT_TRUE(ui.messages().empty());
}

TEST(CryptoErrorMessagesBranchTest, ClaimsOnlyCryptoErrors)
{
    // The branch must report that it does not handle a plain Error, so other branches can take it.
    EXPECT_FALSE(CryptoErrorMessages([] {}).translate(Error("x")));
}

TEST(CryptoErrorMessagesBranchTest, ByDefaultRemovesCertHashFromTheSettingsFile)
{
    // The environment redirects the settings storage to a scratch file, so the writes below stay
    // inside this test.
    test::SettingsEnvironment env;
    platform::TIniStorage().setCertHash("0a1b2c");
    platform::TIniStorage().setLoginUser("оператор");
    ASSERT_EQ(platform::TIniStorage().CertHash(), "0a1b2c");

    test::ScriptedInteraction ui;
    app::ExceptionHandler handler(ui);
    // With no callback given, the branch falls back to clearing CertHash in the settings storage
    // itself.
    handler.addBranch(std::make_unique<CryptoErrorMessages>());
    std::string message;
    handler.ExceptionHandling(CryptoError(CryptoErrorMessages::kCertificateRevoked, "x"), message, false);
    EXPECT_EQ(platform::TIniStorage().CertHash(), "0a1b2c") << "only the missing-list and missing-issuer rows clear it";
    handler.ExceptionHandling(CryptoError(CryptoErrorMessages::kIssuerCertificateNotFound, "x"), message, false);
    EXPECT_EQ(platform::TIniStorage().CertHash(), "");
    // The key is removed from the file entirely rather than left with an empty value, and the next
    // check shows that other keys survive.
    EXPECT_EQ(test::readFile(env.settingsFile()).find("CertHash"), std::string::npos);
    EXPECT_EQ(platform::TIniStorage().LoginUser(), "оператор");
}

}  // namespace
}  // namespace ovidat::crypto
