/*
 * Tests TEventSubscriber, which delivers a TUserEvent to the handlers registered for an event id.
 * A fixture holds one bus and three receivers writing to a shared log, so the delivery order can
 * be compared as a list of strings. The cases cover registration order and duplicates, disabling
 * per id and for the whole bus, stopping delivery through the finished flag, throwing handlers,
 * and handlers that change registrations or destroy others during a delivery, including a nested
 * FireEvent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/EventSubscriber.h"

namespace ovidat::platform {
namespace {

// A receiver that logs what it got and runs an optional action inside the delivery.
class Receiver : public IUserEventHandler {
public:
    // Holds a reference to the caller's log, so the log must outlive the receiver.
    Receiver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    void HandleUserEvent(int eventId, const TUserEvent& event, bool& finished) override
    {
        if (event.Sender == this) return;  // never react to an own event
        // Each entry is name:eventId:FirstParam, the format of every expected log below.
        log_.push_back(name_ + ":" + std::to_string(eventId) + ":" + std::to_string(event.FirstParam));
        last = event;
        // The action runs before the stop and failure flags take effect, so a test can change
        // registrations from inside a delivery and still have the entry logged.
        if (action) action();
        if (stop) finished = true;
        if (fail) throw std::runtime_error("handler failed");
    }

    // A test sets these to run code during delivery, end the delivery, or throw. last keeps the
    // most recent event so its parameters can be checked.
    std::function<void()> action;
    bool stop = false;
    bool fail = false;
    TUserEvent last;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class EventSubscriberTest : public ::testing::Test {
protected:
    TUserEvent event(std::int64_t first) const
    {
        TUserEvent e;
        e.FirstParam = first;
        return e;
    }

    TEventSubscriber bus;
    std::vector<std::string> log;
    // All three receivers share the fixture log, so their entries interleave in delivery order.
    Receiver a{"a", log}, b{"b", log}, c{"c", log};
};

TEST_F(EventSubscriberTest, DeliversInRegistrationOrderOncePerHandler)
{
    bus.RegisterEventHandler(kEventShowTable, &b);
    bus.RegisterEventHandler(kEventShowTable, &a);
    // Registering b a second time does not add a second delivery. b still comes first, at its
    // first registration's position.
    bus.RegisterEventHandler(kEventShowTable, &b);
    bus.RegisterEventHandler(kEventSaveTable, &c);
    TUserEvent e = event(7);
    e.SecondParam = 8;
    e.ThirdParam = 9;
    e.DopParam = std::string("Загрузка файла");
    // Only kEventShowTable handlers receive the event, so c, registered for another id, is not
    // logged.
    bus.FireEvent(kEventShowTable, e);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1095:7", "a:1095:7"}));
    EXPECT_EQ(a.last.SecondParam, 8);
    EXPECT_EQ(a.last.ThirdParam, 9);
    EXPECT_EQ(std::get<std::string>(a.last.DopParam), "Загрузка файла");
}

TEST_F(EventSubscriberTest, UnknownDisabledOrSwitchedOffDeliversNothing)
{
    bus.FireEvent(kEventRunControl, event(1));  // nobody registered
    EXPECT_FALSE(bus.IsEventRegistered(kEventRunControl));

    bus.RegisterEventHandler(kEventRunControl, &a);
    // The second disable does not need its own enable, as the final delivery shows.
    // setEnabled(false) then silences the whole bus.
    bus.DisableEventHandling(kEventRunControl);
    bus.DisableEventHandling(kEventRunControl);
    bus.FireEvent(kEventRunControl, event(2));
    bus.EnableEventHandling(kEventRunControl);  // one enable undoes the doubled disable
    bus.setEnabled(false);
    bus.FireEvent(kEventRunControl, event(3));
    EXPECT_TRUE(log.empty());

    bus.setEnabled(true);
    bus.FireEvent(kEventRunControl, event(4));
    EXPECT_EQ(log, (std::vector<std::string>{"a:1110:4"}));
}

TEST_F(EventSubscriberTest, UnregisterKeepsTheListAndStopsDelivery)
{
    bus.RegisterEventHandler(kEventMoveTable, &a);
    bus.UnRegisterEventHandler(kEventMoveTable, &a);
    bus.UnRegisterEventHandler(kEventMoveTable, &b);   // never registered: no effect
    bus.UnRegisterEventHandler(kEventRunControl, &a);  // unknown id: no effect, no list created
    // Unregistering the only handler leaves the id registered, with nobody to deliver to.
    EXPECT_TRUE(bus.IsEventRegistered(kEventMoveTable));
    EXPECT_FALSE(bus.IsEventRegistered(kEventRunControl));
    bus.FireEvent(kEventMoveTable, event(kMoveNextTable));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventSubscriberTest, FinishedStopsDeliveryToLaterHandlers)
{
    for (auto* r : {&a, &b, &c}) bus.RegisterEventHandler(kEventMoveTable, r);
    // b sets finished, so c never sees the event. The log records kMovePreviousTable's value as
    // FirstParam.
    b.stop = true;
    bus.FireEvent(kEventMoveTable, event(kMovePreviousTable));
    EXPECT_EQ(log, (std::vector<std::string>{"a:1101:33", "b:1101:33"}));
}

TEST_F(EventSubscriberTest, FailingHandlerIsDroppedAfterTheLoopAndOthersStillReceive)
{
    for (auto* r : {&a, &b, &c}) bus.RegisterEventHandler(kEventMoveTable, r);
    bus.RegisterEventHandler(kEventSaveTable, &a);
    a.fail = true;
    // By default the exception stays inside FireEvent, later handlers still run, and a is removed
    // once the loop is over.
    EXPECT_NO_THROW(bus.FireEvent(kEventMoveTable, event(1)));
    EXPECT_EQ(log, (std::vector<std::string>{"a:1101:1", "b:1101:1", "c:1101:1"}));
    log.clear();
    a.fail = false;
    bus.FireEvent(kEventMoveTable, event(2));
    bus.FireEvent(kEventSaveTable, event(3));  // dropped only for the id that failed
    EXPECT_EQ(log, (std::vector<std::string>{"b:1101:2", "c:1101:2", "a:1094:3"}));
}

TEST_F(EventSubscriberTest, FailureReachesTheCallerWhenClearingIsOff)
{
    bus.setClearFailedHandlers(false);
    bus.RegisterEventHandler(kEventMoveTable, &a);
    bus.RegisterEventHandler(kEventMoveTable, &b);
    a.fail = true;
    // With clearing off the exception leaves FireEvent at once, so b is not reached and a stays
    // registered.
    EXPECT_THROW(bus.FireEvent(kEventMoveTable, event(1)), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1101:1"}));
    a.fail = false;
    log.clear();
    bus.FireEvent(kEventMoveTable, event(2));  // still registered
    EXPECT_EQ(log, (std::vector<std::string>{"a:1101:2", "b:1101:2"}));
}

TEST_F(EventSubscriberTest, HandlersChangingRegistrationsDuringDelivery)
{
    Receiver late{"late", log};
    for (auto* r : {&a, &b, &c}) bus.RegisterEventHandler(kEventShowTable, r);
    // Removing b during the loop keeps it from the current event. late, added during the loop, is
    // reached only from the next event.
    a.action = [&] {
        bus.UnRegisterEventHandler(kEventShowTable, &a);   // itself
        bus.UnRegisterEventHandler(kEventShowTable, &b);   // one still to come
        bus.RegisterEventHandler(kEventShowTable, &late);  // joins from the next event on
    };
    bus.FireEvent(kEventShowTable, event(1));
    EXPECT_EQ(log, (std::vector<std::string>{"a:1095:1", "c:1095:1"}));
    log.clear();
    bus.FireEvent(kEventShowTable, event(2));
    EXPECT_EQ(log, (std::vector<std::string>{"c:1095:2", "late:1095:2"}));
}

TEST_F(EventSubscriberTest, NestedFireAndDestroyedHandlerDuringDelivery)
{
    auto doomed = std::make_unique<Receiver>("doomed", log);
    bus.RegisterEventHandler(kEventSaveTable, &a);
    bus.RegisterEventHandler(kEventSaveTable, doomed.get());
    // a unregisters and destroys doomed before the bus reaches it, then fires another id from
    // inside the delivery. doomed is never called, and the nested event is logged before the outer
    // call returns.
    a.action = [&] {
        bus.UnRegisterEventHandler(kEventSaveTable, doomed.get());  // what a destructor does
        doomed.reset();
        bus.FireEvent(kEventShowTable, event(5));
    };
    bus.RegisterEventHandler(kEventShowTable, &b);
    bus.FireEvent(kEventSaveTable, event(4));
    EXPECT_EQ(log, (std::vector<std::string>{"a:1094:4", "b:1095:5"}));
}

TEST_F(EventSubscriberTest, SenderIgnoresItsOwnEvent)
{
    bus.RegisterEventHandler(kEventMoveTable, &a);
    bus.RegisterEventHandler(kEventMoveTable, &b);
    TUserEvent e = event(kMoveNextTable);
    e.Sender = &a;
    // The skip is done by the receiver's own Sender check, and b still receives the event with
    // Sender set to a.
    bus.FireEvent(kEventMoveTable, e);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1101:34"}));
    EXPECT_EQ(b.last.Sender, &a);
}

TEST(EventSubscriberInstanceTest, OneBusPerProcess)
{
    // EventSubscriber() returns the same bus on every call.
    EXPECT_EQ(&EventSubscriber(), &EventSubscriber());
}

}  // namespace
}  // namespace ovidat::platform
