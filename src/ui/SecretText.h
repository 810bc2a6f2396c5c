#pragma once

#include <QString>

#include "common/SecretString.h"

class QLineEdit;

// Passwords typed into a field leave no copy of ours behind: every buffer this
// code fills on the way to a SecretString is wiped, and a field is emptied by
// wiping its text in place before the field lets go of it. What the toolkit may
// have copied on its own (its typing history is dropped with the text) is beyond reach.
namespace ovidat::ui {

// The field's text as a secret; the UTF-8 and UTF-16 copies made on the way are wiped.
common::SecretString secretText(const QLineEdit& field);

// Empties the field, wiping the characters of its text first.
void wipeText(QLineEdit& field);

// Wipes and empties a text the caller owns.
void wipe(QString& text);

}  // namespace ovidat::ui
