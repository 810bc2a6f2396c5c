/*
 * Turns a failed call to the receiving centre into the text shown to the person. choose tries a
 * fixed sequence of conditions on the error's timeout flag and its what() text, and builds the
 * text, caption and icon. translateRemote then strips the server's exception prefix from whichever
 * text was chosen. translate is the entry for any exception and answers only for RemoteCallError.
 * withLowerCaseFirstLetter lets a shared sentence, such as the support text, continue another one.
 */
#include "exchange/RemoteErrorMessages.h"

#include <array>
#include <string_view>

namespace ovidat::exchange {
namespace {

constexpr const char* kConnectionFailed = "Ошибка при подключении к принимающему центру.";

constexpr const char* kTimeoutText =
    "Превышен интервал ожидания ответа от сервера.\r\n"
    "Возможно сервер сейчас недоступен.\r\n"
    "Повторите попытку через некоторое время.";

// These are matched as substrings anywhere in the message, so a longer transport message that
// embeds one of them also counts as unreachable.
constexpr std::array kUnreachableMessages = {
    "A connection with the server could not be established",
    "Не удается найти сервер с таким именем или адресом",
    "Не удается установить связь с сервером",
    "Invalid connection string",
    "The connection with the server was reset",
};

// This is compared for exact equality with the whole what() text, prefix included; any other
// wording falls through to later branches.
constexpr const char* kMaintenanceMessage =
    "An exception was raised on the server: Работа с сервисом ПЦ временно не доступна. "
    "Обслуживание базы данных. Попробуйте повторить попытку немного позже.";
constexpr const char* kMaintenanceText =
    "На принимающем центре проводятся технические работы.\r\nПопробуйте повторить попытку позже.";

// The text ends mid-sentence without a full stop, because the support text is appended after it
// with its first letter lowered so that the two read as one sentence.
constexpr const char* kUnknownFunctionText =
    "Приложение пыталось вызвать неизвестную или неподдерживаемую на ПЦ функцию.\r\n"
    "Проверьте параметры соединения с ПЦ в настройках приложения.\r\n"
    "Если параметры соединения с ПЦ указаны верно, но ошибка появляется снова";

bool contains(const std::string& message, std::string_view part)
{
    return message.find(part) != std::string::npos;
}

bool containsAny(const std::string& message, const auto& parts)
{
    for (std::string_view part : parts)
        if (contains(message, part)) return true;
    return false;
}

// The message for each condition, in the order the conditions are tried.
platform::ErrorTranslation choose(const RemoteCallError& error)
{
    // The first matching branch wins. A timeout is reported as such whatever the text says, and
    // the exact message ending in "(2)" is tested before the broader substring test that would
    // also match it.
    const std::string message = error.what();
    platform::ErrorTranslation translation;
    if (error.timedOut()) {
        translation.text = kTimeoutText;
    } else if (containsAny(message, kUnreachableMessages)) {
        translation.text = std::string(kConnectionFailed) + "\r\n" +
                           "Возможно сервер сейчас недоступен или неправильно установлены параметры подключения.";
    } else if (message == kMaintenanceMessage) {
        translation.text = kMaintenanceText;
        translation.caption = platform::kCaptionWarning;
        translation.icon = platform::MessageIcon::Warning;
    } else if (message == "Unexpected error in WinInet HTTP Channel (2)") {
        translation.text = std::string(kConnectionFailed) + "\r\n" +
                           "Проверьте, что в обозревателе Internet Explorer отключен автономный режим работы.";
    } else if (message == "Invalid URL format" || message == "The server name or address could not be resolved" ||
               contains(message, "Unexpected error in WinInet HTTP Channel") || contains(message, "Not Found")) {
        translation.text = std::string(kConnectionFailed) + "\r\n" +
                           "Проверьте и исправьте параметры соединения с принимающим центром в настройках приложения.";
    } else if (contains(message, "Не найдено XML описание запрошенного шаблона.")) {
        translation.text =
            "На принимающем центре не найдена форма, по которой Вы пытаетесь отправить отчет.\r\n"
            "Возможна она удалена с принимающего центра";
    } else if (contains(message, "Unknown method GetARMVerInfo")) {
        translation.text = std::string(kUnknownFunctionText) + "\r\n" + withLowerCaseFirstLetter(kSupportText);
    } else {
        // The fallback quotes the raw text. A message "An exception was raised on the server: X"
        // ends up shown with "X" in the quotes once translateRemote removes the prefix.
        translation.text = "При подключении к серверу возникла следующая ошибка: \"" + message + "\"";
    }
    return translation;
}

}  // namespace

std::optional<platform::ErrorTranslation> RemoteErrorMessages::translate(const std::exception& error) const
{
    // Any other exception type gets no translation from this branch.
    if (const auto* remote = dynamic_cast<const RemoteCallError*>(&error)) return translateRemote(*remote);
    return std::nullopt;
}

platform::ErrorTranslation RemoteErrorMessages::translateRemote(const RemoteCallError& error)
{
    platform::ErrorTranslation translation = choose(error);
    // This runs after choose, so the prefix also disappears from the raw message quoted by the
    // fallback; the match ignores letter case.
    translation.text = platform::replaceIgnoringCase(translation.text, kServerExceptionPrefix, "");
    return translation;
}

std::string withLowerCaseFirstLetter(const std::string& text)
{
    std::string result = text;
    if (result.empty()) return result;
    const auto first = static_cast<unsigned char>(result[0]);
    if (first >= 'A' && first <= 'Z') {
        result[0] = static_cast<char>(first - 'A' + 'a');
        return result;
    }
    if (result.size() < 2) return result;
    // Cyrillic capitals in UTF-8: Ё = D0 81, А-П = D0 90-9F, Р-Я = D0 A0-AF.
    const auto second = static_cast<unsigned char>(result[1]);
    // Only two-byte sequences led by D0 are treated as capitals; a lone non-Latin byte or any
    // other lead byte comes back unchanged.
    if (first != 0xD0) return result;
    if (second == 0x81) {
        result[0] = static_cast<char>(0xD1);
        result[1] = static_cast<char>(0x91);
    } else if (second >= 0x90 && second <= 0x9F) {
        result[1] = static_cast<char>(second + 0x20);
    } else if (second >= 0xA0 && second <= 0xAF) {
        // The lower-case forms of Р-Я sit under lead byte D1: Р = D0 A0 becomes D1 80.
        result[0] = static_cast<char>(0xD1);
        result[1] = static_cast<char>(second - 0x20);
    }
    return result;
}

}  // namespace ovidat::exchange
