#pragma once

class QWidget;

namespace velorn {

// A text field draws its selection only while it has the focus, as the
// platform's fields do: the Edit menu still finds the selection of a field
// that lost the focus, but the screen shows it unselected, in its own
// colours (the grey or black of the Rev. comp. result, for instance).
void ShowSelectionOnlyWithFocus(QWidget& field);

// Brings the field's selection colours in line with its focus and with its
// Base and Text colours, for a caller that has just changed those.
void UpdateSelectionColours(QWidget& field);

}  // namespace velorn
