// Edit > Options, the Help menu and the two "Read seq." buttons.
#include "ui/velorn.h"

namespace velorn {

void TForm1::Options1Click() {}
void TForm1::informationsClick() {}
void TForm1::About1Click() {}
void TForm1::Button7Click() {}
void TForm1::Button8Click() {}

}  // namespace velorn
