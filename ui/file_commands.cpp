// File > Open, Save, Export and Print.
#include "ui/velorn.h"

namespace velorn {

void TForm1::Openoligonucleotide1Click() {}
void TForm1::Saveoligo1Click() {}
void TForm1::Exportoligonucleotidedata1Click() {}
void TForm1::Printresults1Click() {}

}  // namespace velorn
