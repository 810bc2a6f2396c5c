#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// The application event bus: windows and frames that do not know each other
// exchange small notifications by numeric event id. Delivery is synchronous,
// on the caller's thread (the user-interface thread), without queueing.
namespace ovidat::platform {

// Event ids of the program.
inline constexpr int kEventSaveTable = 1094;               // FirstParam = ID_DTABLE of the table getting the focus
inline constexpr int kEventShowTable = 1095;               // FirstParam = ID_DTABLE to build and show
inline constexpr int kEventMoveTable = 1101;               // FirstParam = kMovePreviousTable / kMoveNextTable
inline constexpr int kEventRunControl = 1110;              // run the control again
inline constexpr int kEventRecommendedFormulas = 1111;     // FirstParam = 1 on, 0 off
inline constexpr int kEventStepByStepAnalysis = 1112;      // FirstParam = 1 on, 0 off
inline constexpr int kEventFrameReadOnlyChanged = 1225;    // the hosted frame changed its read-only state
inline constexpr int kEventDownloadProgress = 1226;        // First = received, Second = total, Third = stage
inline constexpr int kEventApplicationUpdateFound = 1227;  // FirstParam = object kind, SecondParam = 1 or 2
inline constexpr int kEventResponsiblePersonDeleted = 1228;

// FirstParam of kEventMoveTable.
inline constexpr std::int64_t kMovePreviousTable = 33;
inline constexpr std::int64_t kMoveNextTable = 34;

// ThirdParam of kEventDownloadProgress.
inline constexpr std::int64_t kDownloadStart = 1;
inline constexpr std::int64_t kDownloadProgress = 2;
inline constexpr std::int64_t kDownloadEnd = 3;

// FirstParam of kEventApplicationUpdateFound: the kind of object is the application.
inline constexpr std::int64_t kUpdateObjectApplication = 2;

// The extra parameter of an event: nothing, a number or a text.
using TDopParam = std::variant<std::monostate, std::int64_t, double, std::string>;

// One event, passed by value; fields an event does not use stay zero or empty.
struct TUserEvent {
    std::int64_t FirstParam = 0;
    std::int64_t SecondParam = 0;
    std::int64_t ThirdParam = 0;
    TDopParam DopParam;
    // The object that fires; a receiver ignores events it sent itself.
    const void* Sender = nullptr;
};

class IUserEventHandler {
public:
    virtual ~IUserEventHandler() = default;
    // Setting finished stops delivery to the handlers registered after this one.
    virtual void HandleUserEvent(int eventId, const TUserEvent& event, bool& finished) = 0;
};

class TEventSubscriber {
public:
    // Adds the handler at the end of the id's list; a handler is in a list at most once.
    void RegisterEventHandler(int eventId, IUserEventHandler* handler);
    // Removes the handler when present; the id's list stays, even when empty.
    void UnRegisterEventHandler(int eventId, IUserEventHandler* handler);
    bool IsEventRegistered(int eventId) const;

    void DisableEventHandling(int eventId);
    void EnableEventHandling(int eventId);
    bool IsEventHandlingDisabled(int eventId) const;

    // Delivers a copy of the event to the id's handlers in registration order.
    // Handlers may register or unregister handlers meanwhile: the delivery goes
    // over the handlers registered when it started, less those removed since.
    void FireEvent(int eventId, const TUserEvent& event);

    bool Enabled() const { return FEnabled; }
    void setEnabled(bool enabled) { FEnabled = enabled; }
    // Set (the default): a handler that throws is dropped from the id's list
    // after the delivery; cleared: the exception reaches the caller of FireEvent.
    bool ClearFailedHandlers() const { return FClearFailedHandlers; }
    void setClearFailedHandlers(bool clear) { FClearFailedHandlers = clear; }

private:
    bool isRegistered(int eventId, const IUserEventHandler* handler) const;
    void removeHandlers(int eventId, const std::vector<IUserEventHandler*>& handlers);

    std::map<int, std::vector<IUserEventHandler*>> FEventList;
    std::vector<int> FDisabledEvents;
    bool FEnabled = true;
    bool FClearFailedHandlers = true;
};

// The one bus of the process, created on first use and destroyed at exit.
TEventSubscriber& EventSubscriber();

}  // namespace ovidat::platform
