#pragma once

#include <QWidget>
#include <functional>

class QTableWidget;
class QPushButton;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform
namespace ovidat::reports {
class TUsers;
}  // namespace ovidat::reports

namespace ovidat::ui {

// The responsible person of a report: a grid "ФИО", "Отдел", "Телефон", "Эл. адрес" over
// the report's TUsers, with the notice above it, "Добавить" and "Удалить". At most one
// record; a record is posted once its required fields are filled; every edit is reported
// through onModified.
class FrReportPersons : public QWidget {
    Q_OBJECT

public:
    FrReportPersons(reports::TUsers& persons, platform::IUserInteraction& ui, QWidget* parent = nullptr);

    void Reload();
    void SetReadOnly(bool readOnly);
    QTableWidget* grid() const { return grid_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    std::function<void()> onModified;
    // Posts the row being edited, as leaving it or Enter does; a required field left empty
    // raises "Поле \"%s\" обязательно для заполнения." (shown) and keeps the row. A row
    // added and left untouched is only posted with evenEmpty.
    bool PostPending(bool evenEmpty);

public slots:
    void addPerson();
    void deletePerson();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cellEdited(int row, int column);
    void fitColumns(bool byValue);

    reports::TUsers& persons_;
    platform::IUserInteraction& ui_;
    QTableWidget* grid_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    bool loading_ = false;
    bool readOnly_ = false;
};

}  // namespace ovidat::ui
