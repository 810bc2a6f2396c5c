/*
 * Answers framed service calls against the centre's services. decode reads a frame within the
 * current size limit, answer turns the result into a response frame, and dispatch looks up the
 * operation in one of two tables filled once in the constructor. Calls to the receive service must
 * carry a session, which dispatch refreshes with the current idle time, while login calls need
 * none. Every exception becomes an exception frame: ServerException keeps its own class name, and
 * any other error is reported as a service exception.
 */
#include "RequestHandler.h"

#include "common/Errors.h"
#include "exchange/ContractValues.h"
#include "exchange/MessageFrame.h"
#include "exchange/ServiceNames.h"

namespace ovidat::centre {
namespace wire = exchange::wire;
using exchange::addParameter;
using exchange::kResultName;
using Kind = wire::Value::KindCase;

namespace {

// An exception to be answered with its own class name.
class ServerException : public Error {
public:
    // The class name given here is sent back as the exception class in the response, in place of
    // the generic service exception.
    ServerException(std::string_view className, std::string_view message)
        : Error(std::string(message)), className_(className)
    {
    }
    const std::string& className() const { return className_; }

private:
    std::string className_;
};

exchange::ContractDateTime nowUtc()
{
    // Truncated to milliseconds, the precision of a contract date-time.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// The centre's wall clock, as milliseconds since 1970-01-01T00:00:00 local time.
exchange::ContractDateTime nowLocal()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // Adds the local UTC offset to the UTC reading. An offset of +3 hours adds 10800 s, so the
    // value reads as local wall-clock time.
    return nowUtc() + std::chrono::seconds(parts.tm_gmtoff);
}

void setResult(wire::Result& result, wire::Value value)
{
    addParameter(*result.mutable_parameters(), kResultName, std::move(value));
}

const std::string& stringParameter(const wire::Request& request, std::string_view name)
{
    // Returns a reference into the request's parameters, so the result is valid only while the
    // request lives.
    return exchange::requireValue(request.parameters(), name, Kind::kStringValue).string_value();
}

std::int64_t templateIdParameter(const wire::Request& request)
{
    return exchange::requireValue(request.parameters(), "TemplateID", Kind::kInt64Value).int64_value();
}

}  // namespace

// The tables are filled only here; later calls only read them.
RequestHandler::RequestHandler(CentreServices& services) : services_(services)
{
    addReceiveOperations();
    addTemplateOperations();
    addDocumentOperations();
    addApplicationOperations();
    addLoginOperations();
}

std::optional<wire::Request> RequestHandler::decode(std::string_view body) const
{
    wire::Request request;
    // The size limit is read from the current settings on each call, so a change in centre.ini
    // applies to the next request.
    if (!exchange::decodeFrame(body, request, services_.settings().current()->maxRequestBytes)) return std::nullopt;
    return request;
}

std::string RequestHandler::exceptionFrame(std::string_view className, std::string_view message)
{
    wire::Response response;
    response.mutable_exception()->set_class_name(std::string(className));
    response.mutable_exception()->set_message(std::string(message));
    return exchange::encodeFrame(response);
}

std::string RequestHandler::answer(const std::optional<wire::Request>& request)
{
    // An undecodable frame gets the invalid-message class before maintenance is checked.
    if (!request) return exceptionFrame(exchange::kInvalidMessageClass, "The message could not be read");
    try {
        // Maintenance is checked before dispatch, so every call, Login included, gets the
        // maintenance message while it is on.
        if (services_.settings().current()->maintenance)
            return exceptionFrame(exchange::kServiceExceptionClass, exchange::kMaintenanceServerMessage);
        wire::Response response;
        dispatch(*request, *response.mutable_result());
        return exchange::encodeFrame(response);
    } catch (const ServerException& error) {
        return exceptionFrame(error.className(), error.what());
    } catch (const std::bad_alloc&) {
        return exceptionFrame(exchange::kServiceExceptionClass, "Out of memory");
    } catch (const std::exception& error) {
        return exceptionFrame(exchange::kServiceExceptionClass, error.what());
    }
}

void RequestHandler::dispatch(const wire::Request& request, wire::Result& result)
{
    const bool loginService = request.service() == exchange::kLoginService;
    // Any service other than login and receive is refused before any operation lookup.
    if (!loginService && request.service() != exchange::kReceiveService)
        throw ServerException(exchange::kServiceExceptionClass, "Unknown service " + request.service());
    const auto& operations = loginService ? login_ : receive_;
    const auto found = operations.find(request.operation());
    if (found == operations.end())
        throw ServerException(exchange::kUnknownMethodClass,
                              "Unknown method " + request.operation() + " for service " + request.service());
    // The session is checked only after the operation was found, so an unknown method is reported
    // as such even without a session. Login calls skip the check.
    if (!loginService && !services_.sessions().touch(request.session(), services_.settings().current()->sessionIdle))
        throw ServerException(exchange::kSessionNotFoundClass, "Session could not be found");
    found->second(request, result);
}

void RequestHandler::addReceiveOperations()
{
    receive_["GetServerTime"] = [](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::dateTimeValue(nowLocal()));
    };
    receive_["GetServerUTCTime"] = [](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::dateTimeValue(nowUtc()));
    };
    receive_["GetCertFiles"] = [this](const wire::Request&, wire::Result& result) {
        wire::Value value;
        *value.mutable_binary_array() = services_.certificateFiles().files();
        setResult(result, std::move(value));
    };
    receive_["GetCertFilesHash"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::stringValue(services_.certificateFiles().filesHash()));
    };
    receive_["GetNotification"] = [this](const wire::Request&, wire::Result& result) {
        const Notification notification = services_.catalog().notification();
        addParameter(*result.mutable_parameters(), "msg", exchange::stringValue(notification.message));
        addParameter(*result.mutable_parameters(), "msgDate", exchange::dateTimeValue(notification.date));
    };
    // Creates GetOVTimeUpload, GetSOSTimeUpload and GetSVSTimeUpload. Each lambda captures a
    // pointer to a string literal, which lives for the whole program.
    for (const char* classifier : {"OV", "SOS", "SVS"})
        receive_[std::string("Get") + classifier + "TimeUpload"] = [this, classifier](const wire::Request&,
                                                                                        wire::Result& result) {
            setResult(result, exchange::dateTimeValue(services_.catalog().uploadTime(classifier)));
        };
    receive_["GetOVVerInfo"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::stringValue(services_.catalog().classifierVersion()));
    };
    receive_["GetOVFile"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::binaryValue(services_.catalog().classifierFile()));
    };
}

void RequestHandler::addTemplateOperations()
{
    receive_["GetAllTemplateList"] = [this](const wire::Request&, wire::Result& result) {
        wire::Value value;
        for (const PublishedTemplate& published : services_.catalog().templates())
            *value.mutable_template_list()->add_items() = published.description;
        setResult(result, std::move(value));
    };
    receive_["GetTemplateCount"] = [this](const wire::Request&, wire::Result& result) {
        // The template count is sent as a 32-bit integer.
        setResult(result, exchange::integerValue(static_cast<std::int32_t>(services_.catalog().templates().size())));
    };
    receive_["GetTemplateBodyByID"] = [this](const wire::Request& request, wire::Result& result) {
        const auto published = services_.catalog().findTemplate(templateIdParameter(request));
        if (!published) throw ServerException(exchange::kServiceExceptionClass, exchange::kTemplateNotFoundMessage);
        // The template file is read from disk on each call rather than cached.
        setResult(result, exchange::binaryValue(readWholeFile(published->file)));
    };
    receive_["GetTemplateDescriptionByID"] = [this](const wire::Request& request, wire::Result& result) {
        const auto published = services_.catalog().findTemplate(templateIdParameter(request));
        if (!published) throw ServerException(exchange::kServiceExceptionClass, exchange::kTemplateNotFoundMessage);
        wire::Value value;
        *value.mutable_template_description() = published->description;
        setResult(result, std::move(value));
    };
    receive_["GetActivePeriods"] = [this](const wire::Request&, wire::Result& result) {
        wire::Value value;
        *value.mutable_template_period_list() = services_.catalog().activePeriods();
        setResult(result, std::move(value));
    };
    receive_["UpdateCachedTemplateList"] = [this](const wire::Request&, wire::Result&) {
        // Reloads with the withdrawn list from the current settings, so an edit to centre.ini
        // takes effect without a restart.
        services_.catalog().reloadTemplates(services_.settings().current()->withdrawnTemplates);
    };
}

void RequestHandler::addDocumentOperations()
{
    receive_["PlaceDocumentToQueue"] = [this](const wire::Request& request, wire::Result& result) {
        const auto& body = exchange::requireValue(request.parameters(), "DocumentBody", Kind::kBinaryValue);
        // An empty body is refused before anything is written to the queue.
        if (body.binary_value().empty())
            throw ServerException(exchange::kServiceExceptionClass, "The document is empty");
        setResult(result, exchange::stringValue(services_.queue().place(body.binary_value())));
    };
    receive_["GetTicketByDocumentID"] = [this](const wire::Request& request, wire::Result& result) {
        const auto ticket = services_.queue().ticket(stringParameter(request, "DocumentID"));
        setResult(result, exchange::booleanValue(ticket.has_value()));
        // TicketBody is always present; it is empty while the document has no ticket.
        addParameter(*result.mutable_parameters(), "TicketBody", exchange::binaryValue(ticket.value_or("")));
    };
    receive_["CheckHaveTicketOnDocument"] = [this](const wire::Request& request, wire::Result& result) {
        setResult(result,
                  exchange::booleanValue(services_.queue().ticket(stringParameter(request, "DocumentID")).has_value()));
    };
    receive_["RemoveTicketByDocumentID"] = [this](const wire::Request& request, wire::Result&) {
        // Produces no result; an unknown id or a missing ticket leaves nothing changed.
        services_.queue().removeTicket(stringParameter(request, "DocumentID"));
    };
}

void RequestHandler::addApplicationOperations()
{
    receive_["GetARMVerInfo"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::stringValue(services_.catalog().application().version));
    };
    receive_["GetARMHash"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::stringValue(services_.catalog().application().hash));
    };
    receive_["GetARMFullInfo"] = [this](const wire::Request&, wire::Result& result) {
        // Goes through updateDescription, so the description is signed when the centre has a key.
        setResult(result, exchange::stringValue(services_.updateDescription()));
    };
    receive_["GetARMLinkListUpdateTime"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::stringValue(services_.catalog().application().linkListUpdateTime));
    };
    // Re-reads the application information that the version and hash operations report.
    receive_["UpdateARMInfo"] = [this](const wire::Request&, wire::Result&) { services_.catalog().reloadApplication(); };
}

void RequestHandler::addLoginOperations()
{
    login_["Login"] = [this](const wire::Request& request, wire::Result& result) {
        const std::string& login = stringParameter(request, "UserID");
        // The password is checked only when the session token has a valid form, because && stops
        // at the first false.
        const bool accepted =
            exchange::isSessionToken(request.session()) &&
            services_.users().verify(login, stringParameter(request, "Password"));
        // A session is opened only after a successful check, and UserInfo repeats the login only
        // in that case.
        if (accepted) services_.sessions().open(request.session(), login);
        setResult(result, exchange::booleanValue(accepted));
        addParameter(*result.mutable_parameters(), "UserInfo", exchange::stringValue(accepted ? login : ""));
    };
    login_["Logout"] = [this](const wire::Request& request, wire::Result&) {
        // Closes the caller's own session.
        services_.sessions().close(request.session());
    };
    login_["GetSessionCount"] = [this](const wire::Request&, wire::Result& result) {
        setResult(result, exchange::int64Value(services_.sessions().count()));
    };
}

}  // namespace ovidat::centre
