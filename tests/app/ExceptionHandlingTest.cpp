/*
 * Tests how the exception handler turns an exception into a message text, and when it shows that
 * text through the user interaction. One parameterised table covers the built-in mapping of error
 * types and texts. The other tests add translation branches that are asked in the order they were
 * added; a claiming branch can supply its own caption and icon, run an effect, stay silent or make
 * the handler raise a new error. The tests also cover the Latin case-insensitive replace helper
 * used on texts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedInteraction.h"
#include "app/ExceptionHandling.h"
#include "common/Errors.h"

namespace ovidat::app {
namespace {

// This is the one text expected for three different failures: OutOfMemoryError, std::bad_alloc and
// an XmlParseError whose third argument marks a memory failure.
const std::string kOutOfMemory =
    "Для завершения операции не хватает оперативной памяти.\r\n"
    "Закройте ненужные в настоящий момент приложения и/или\r\n"
    "задайте больший размер файла подкачки операционной системы.";

// A row of the general table: name becomes the test-name suffix, raise throws the exception under
// test, and text is what handleCurrent must return.
struct GeneralCase {
    const char* name;
    std::function<void()> raise;
    std::string text;
};

// gtest calls this to print a parameter in failure output. Printing the name avoids dumping the
// bytes of the std::function.
void PrintTo(const GeneralCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class GeneralErrorsTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralErrorsTest, ChoosesTheText)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    std::string message;
    try {
        GetParam().raise();
        FAIL() << "nothing raised";
    } catch (...) {
        // handleCurrent is called inside the catch so it works on the exception in flight. With
        // false, it only returns the text and shows nothing, as the check below confirms.
        message = handler.handleCurrent(false);
    }
    EXPECT_EQ(message, GetParam().text);
    EXPECT_TRUE(ui.messages().empty());
}

// Rows worth noting: a runtime_error reading exactly "Operation aborted" becomes the user-cancel
// text, but a TransferError with the same text, or an Error with a trailing period, keeps its own
// text. An XML parse error gets a Russian prefix, its code and a trailing ", ", and a "%d" in it
// stays verbatim. The Latin "cannot CREATE file" is replaced regardless of case. A thrown int
// gives the unknown-error text.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralErrorsTest,
    ::testing::Values(
        GeneralCase{"Transfer", [] { throw TransferError("Socket Error # 10061"); }, "Socket Error # 10061"},
        GeneralCase{"TransferSaysAborted", [] { throw TransferError("Operation aborted"); }, "Operation aborted"},
        GeneralCase{"OutOfMemory", [] { throw OutOfMemoryError(); }, kOutOfMemory},
        GeneralCase{"BadAlloc", [] { throw std::bad_alloc(); }, kOutOfMemory},
        GeneralCase{"XmlOutOfMemory", [] { throw XmlParseError("Memory allocation failed", 2, true); }, kOutOfMemory},
        GeneralCase{"XmlParse", [] { throw XmlParseError("Premature end of data %d (line 3)", 77); },
                    "Ошибка при разборе XML: Premature end of data %d (line 3)\r\nКод ошибки: 77, "},
        GeneralCase{"FileCreate", [] { throw FileCreateError("cannot CREATE file \"a.xml\". Cannot create file b"); },
                    "Невозможно создать файл \"a.xml\". Невозможно создать файл b"},
        GeneralCase{"UserAbort", [] { throw UserAbort(); }, "Действие отменено пользователем."},
        GeneralCase{"AbortedByMessage", [] { throw std::runtime_error("Operation aborted"); },
                    "Действие отменено пользователем."},
        GeneralCase{"AbortedOnlyWhenEqual", [] { throw Error("Operation aborted."); }, "Operation aborted."},
        GeneralCase{"Other", [] { throw Error("Сбой операции"); }, "Сбой операции"},
        GeneralCase{"UnclaimedRemote", [] { throw RemoteCallError("Timeout", true); }, "Timeout"},
        GeneralCase{"NotAnException", [] { throw 42; }, "Неизвестная ошибка."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ExceptionHandlingTest, ShowsOnlyWhenAsked)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    std::string message = "old";
    // The message argument is overwritten, not appended to, so the "old" value is gone after the
    // call.
    handler.ExceptionHandling(Error("Сбой"), message, false);
    EXPECT_EQ(message, "Сбой");
    EXPECT_TRUE(ui.messages().empty());

    // The exception_ptr overload behaves like the direct one. When asked to show, it adds one
    // message with two trailing spaces, the "Ошибка" caption and the error icon.
    handler.ExceptionHandling(std::make_exception_ptr(Error("Сбой 2")), message, true);
    EXPECT_EQ(message, "Сбой 2");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Сбой 2  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Error);

    // A null exception_ptr clears the message and shows nothing, which is why the message count
    // stays at one.
    handler.ExceptionHandling(std::exception_ptr(), message, true);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ui.messages().size(), 1u);
}

// A distinct Error subtype, so the second branch can claim it by dynamic_cast while a plain Error
// passes it by.
struct Claimed : Error {
    using Error::Error;
};

// Branches are asked in the order they were added, and the first one returning a value decides.
// For Claimed, the third branch is never asked, as the recorded list shows.
TEST(ExceptionHandlingTest, FirstClaimingBranchDecides)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    std::vector<std::string> asked;
    handler.addBranch([&](const std::exception&) -> std::optional<platform::ErrorTranslation> {
        asked.push_back("first");
        return std::nullopt;
    });
    handler.addBranch([&](const std::exception& error) -> std::optional<platform::ErrorTranslation> {
        asked.push_back("second");
        if (dynamic_cast<const Claimed*>(&error) == nullptr) return std::nullopt;
        platform::ErrorTranslation translation;
        translation.text = std::string("second: ") + error.what();
        translation.caption = platform::kCaptionWarning;
        translation.icon = platform::MessageIcon::Warning;
        return translation;
    });
    handler.addBranch([&](const std::exception&) -> std::optional<platform::ErrorTranslation> {
        asked.push_back("third");
        // The aggregate lists the text, caption and icon, then two flags and an empty effect. In
        // the tests below, setting the first flag keeps the text from being shown.
        return platform::ErrorTranslation{"third", platform::kCaptionError, platform::MessageIcon::Error, false, false, {}};
    });

    std::string message;
    handler.ExceptionHandling(Claimed("x"), message, true);
    EXPECT_EQ(message, "second: x");
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Warning);

    // A plain Error is declined by the second branch, so the third branch, which claims
    // everything, supplies the text.
    handler.ExceptionHandling(Error("y"), message, false);
    EXPECT_EQ(message, "third");
}

TEST(ExceptionHandlingTest, RunsTheBranchEffectBeforeShowingAndIgnoresItsErrors)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    std::vector<std::size_t> shownBeforeEffect;
    handler.addBranch([&](const std::exception&) -> std::optional<platform::ErrorTranslation> {
        platform::ErrorTranslation translation;
        translation.text = "Соединение потеряно";
        // The effect records how many messages were shown when it ran, then throws, to prove that
        // its error does not escape ExceptionHandling.
        translation.afterChoosing = [&] {
            shownBeforeEffect.push_back(ui.messages().size());
            throw std::runtime_error("close failed");
        };
        return translation;
    });
    // translate only returns the chosen translation. The effect runs only through
    // ExceptionHandling.
    EXPECT_EQ(handler.translate(Error("e")).text, "Соединение потеряно");
    EXPECT_TRUE(shownBeforeEffect.empty()) << "translate alone has no effect";

    std::string message;
    handler.ExceptionHandling(Error("e"), message, true);
    // The recorded {0} shows the effect ran before the message was shown. The call returning
    // normally shows the effect's exception was swallowed.
    EXPECT_EQ(shownBeforeEffect, std::vector<std::size_t>{0});
    EXPECT_EQ(message, "Соединение потеряно");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Соединение потеряно  ");
}

TEST(ExceptionHandlingTest, NeverShownTextIsOnlyReturned)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    handler.addBranch([](const std::exception&) -> std::optional<platform::ErrorTranslation> {
        return platform::ErrorTranslation{"тихо", platform::kCaptionError, platform::MessageIcon::Error, true, false, {}};
    });
    std::string message;
    handler.ExceptionHandling(Error("e"), message, true);
    EXPECT_EQ(message, "тихо");
    EXPECT_TRUE(ui.messages().empty());
}

// With raiseInstead set, ExceptionHandling shows nothing and throws a plain Error carrying the
// translated text. That Error is no longer a DatabaseError, so a second pass through the handler
// falls to the general display, which shows it exactly once.
TEST(ExceptionHandlingTest, BranchCanRaiseANewErrorInstead)
{
    test::ScriptedInteraction ui;
    ExceptionHandler handler(ui);
    handler.addBranch([](const std::exception& error) -> std::optional<platform::ErrorTranslation> {
        if (dynamic_cast<const DatabaseError*>(&error) == nullptr) return std::nullopt;
        platform::ErrorTranslation translation;
        translation.text = std::string("Ошибка при обращении к базе данных: ") + error.what();
        translation.raiseInstead = true;
        return translation;
    });
    std::string message;
    try {
        handler.ExceptionHandling(DatabaseError(DatabaseError::Kind::Engine, -999, 1, "boom"), message, true);
        FAIL() << "not raised";
    } catch (const Error& raised) {
        EXPECT_EQ(dynamic_cast<const DatabaseError*>(&raised), nullptr);
        EXPECT_STREQ(raised.what(), "Ошибка при обращении к базе данных: boom");
        // The general display then shows it as any other error.
        handler.ExceptionHandling(raised, message, true);
    }
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Ошибка при обращении к базе данных: boom  ");
}

TEST(ExceptionHandlingTest, ReplacesIgnoringLatinCase)
{
    // Only Latin letters fold: "aaa" with "aa" gives "ba" because matching goes left to right
    // without overlap, and an empty pattern leaves the text unchanged.
    EXPECT_EQ(platform::replaceIgnoringCase("An EXCEPTION was: Файл", "an exception WAS: ", ""), "Файл");
    EXPECT_EQ(platform::replaceIgnoringCase("aaa", "aa", "b"), "ba");
    EXPECT_EQ(platform::replaceIgnoringCase("Файл", "файл", "x"), "Файл") << "only Latin letters fold";
    EXPECT_EQ(platform::replaceIgnoringCase("abc", "", "x"), "abc");
}

}  // namespace
}  // namespace ovidat::app
