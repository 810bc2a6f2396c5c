#pragma once

#include <QObject>
#include <QWidget>
#include <vector>

namespace ovidat::ui {

// Enter moves to the next field of a dialog, Shift+Enter to the previous one.
class FieldNavigator : public QObject {
    Q_OBJECT
public:
    FieldNavigator(std::vector<QWidget*> fields, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QWidget*> fields_;
};

}  // namespace ovidat::ui
