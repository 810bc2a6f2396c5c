/*
 * Builds the information text of the connection dialog by adding the guidance for the installation
 * type to an error message, and gives a browsed database file the required extension.
 */
#include "app/ConnectionDialogRules.h"

#include <filesystem>

namespace ovidat::app {

std::string ConnectionDialogInformation(const std::string& errorMessage, bool embedded)
{
    if (embedded) return errorMessage + "\r\nУкажите другой файл и нажмите \"Соединиться\"\r\n";
    return errorMessage +
           "\r\nПроверьте параметры подключения и нажмите \"Соединиться\"\r\n\r\nБолее подробное описание возможных "
           "проблемных ситуаций и путей их устранения приведено в руководстве администратора, размещённом на сайте "
           "Кормидона.\r\n";
}

std::string ForceDatabaseExtension(const std::string& fileName)
{
    // An empty name stays empty instead of becoming just the extension.
    if (fileName.empty()) return fileName;
    std::filesystem::path path(fileName);
    // replace_extension swaps any existing extension and adds one when there is none, e.g.
    // "data.gdb" and "data" both become "data.FDB".
    path.replace_extension(".FDB");
    return path.string();
}

}  // namespace ovidat::app
