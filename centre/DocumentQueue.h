#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "CentreSettings.h"
#include "DocumentProcessing.h"

// The centre's document queue in queue/ of the data folder:
//   documents/<id>.doc  a queued document, written durably before its id is returned;
//   tickets/<id>.xml    its ticket, written by the background step;
//   archive/<id>.doc    a document whose ticket the workstation has taken and removed.
// The background step gives every document older than the ticket delay a ticket.
namespace ovidat::centre {

class DocumentQueue {
public:
    using SettingsFn = std::function<std::shared_ptr<const CentreSettings>()>;

    DocumentQueue(std::filesystem::path folder, std::unique_ptr<IDocumentProcessor> processor,
                  std::unique_ptr<ITicketFinisher> finisher, SettingsFn settings);
    ~DocumentQueue();
    DocumentQueue(const DocumentQueue&) = delete;
    DocumentQueue& operator=(const DocumentQueue&) = delete;

    // Stores the document and returns its new identifier.
    std::string place(const std::string& body);
    // The ticket of a document; nullopt while there is none (or for an unknown id).
    std::optional<std::string> ticket(const std::string& id) const;
    // Removes the ticket and archives its document; nothing happens for an unknown id.
    void removeTicket(const std::string& id);

    // Gives tickets to every document that is due; returns how many got one.
    int processDue();
    // Runs processDue in a background thread until stop().
    void start();
    void stop();

    static bool isDocumentId(const std::string& id);

private:
    void processOne(const std::filesystem::path& document, const CentreSettings& settings);

    std::filesystem::path folder_;
    std::unique_ptr<IDocumentProcessor> processor_;
    std::unique_ptr<ITicketFinisher> finisher_;
    SettingsFn settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_;
};

// Writes the file whole or not at all: a temporary file in the same folder,
// flushed to disk, renamed over the target, and the folder flushed.
void writeFileDurably(const std::filesystem::path& target, const std::string& content);

}  // namespace ovidat::centre
