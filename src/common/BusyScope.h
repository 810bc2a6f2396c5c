#pragma once

#include <functional>

namespace ovidat::common {

// Tells the busy callback (the wait cursor) true for the lifetime of the scope and false
// when it ends, however it ends. An empty callback does nothing.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy)
    {
        if (busy_) busy_(true);
    }
    ~BusyScope()
    {
        if (busy_) busy_(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& busy_;
};

}  // namespace ovidat::common
