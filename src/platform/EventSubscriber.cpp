/*
 * Holds, per event id, an ordered list of raw handler pointers and delivers events to them
 * synchronously. Handlers are referenced, not owned, so each must unregister before it is
 * destroyed. FireEvent works on a copy of the event and a snapshot of the list, so handlers may
 * change registrations while a delivery is running. Ids can be muted one at a time, or the whole
 * bus can be muted through FEnabled.
 */
#include "platform/EventSubscriber.h"

#include <algorithm>

namespace ovidat::platform {

void TEventSubscriber::RegisterEventHandler(int eventId, IUserEventHandler* handler)
{
    // operator[] creates the id's list even when the handler is then rejected, so
    // IsEventRegistered reports the id as registered from then on.
    auto& handlers = FEventList[eventId];
    if (handler == nullptr || std::ranges::find(handlers, handler) != handlers.end()) return;
    handlers.push_back(handler);
}

void TEventSubscriber::UnRegisterEventHandler(int eventId, IUserEventHandler* handler)
{
    removeHandlers(eventId, {handler});
}

bool TEventSubscriber::IsEventRegistered(int eventId) const
{
    // Reports that the id has a list, even an empty one, not that it has handlers.
    return FEventList.contains(eventId);
}

void TEventSubscriber::DisableEventHandling(int eventId)
{
    if (!IsEventHandlingDisabled(eventId)) FDisabledEvents.push_back(eventId);
}

void TEventSubscriber::EnableEventHandling(int eventId)
{
    // Disable does not count: one Enable call undoes any number of Disable calls.
    std::erase(FDisabledEvents, eventId);
}

bool TEventSubscriber::IsEventHandlingDisabled(int eventId) const
{
    return std::ranges::find(FDisabledEvents, eventId) != FDisabledEvents.end();
}

void TEventSubscriber::FireEvent(int eventId, const TUserEvent& event)
{
    if (!FEnabled || IsEventHandlingDisabled(eventId)) return;
    const auto list = FEventList.find(eventId);
    if (list == FEventList.end()) return;

    const TUserEvent copy = event;
    const std::vector<IUserEventHandler*> snapshot = list->second;
    std::vector<IUserEventHandler*> failed;
    bool finished = false;
    for (IUserEventHandler* handler : snapshot) {
        // Skips handlers removed since the snapshot was taken, so an unregistered handler is not
        // called.
        if (!isRegistered(eventId, handler)) continue;
        try {
            handler->HandleUserEvent(eventId, copy, finished);
        } catch (...) {
            // When clearing is off, the exception leaves FireEvent at once, and handlers later in
            // the list are not called.
            if (!FClearFailedHandlers) throw;
            failed.push_back(handler);
        }
        // The flag is shared across the loop: once any handler sets it, no handler after that one
        // is called.
        if (finished) break;
    }
    // Failed handlers are removed only after the loop, so the snapshot being walked is not
    // changed.
    removeHandlers(eventId, failed);
}

bool TEventSubscriber::isRegistered(int eventId, const IUserEventHandler* handler) const
{
    const auto list = FEventList.find(eventId);
    return list != FEventList.end() && std::ranges::find(list->second, handler) != list->second.end();
}

void TEventSubscriber::removeHandlers(int eventId, const std::vector<IUserEventHandler*>& handlers)
{
    const auto list = FEventList.find(eventId);
    if (list == FEventList.end()) return;
    for (IUserEventHandler* handler : handlers) std::erase(list->second, handler);
}

TEventSubscriber& EventSubscriber()
{
    // A function-local static, so its initialisation on first call is thread-safe under C++11.
    static TEventSubscriber bus;
    return bus;
}

}  // namespace ovidat::platform
