// The rules of a sediment: name, description and its properties option.
#include "SEDIMENT.gen.h"

void TdciSEDIMENT::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Name cannot be empty");
    CheckInputFileName("Name", FCAPTIONOld, FCAPTIONNew);
    Refuse(FDESCRIPTIONNew.trimmed().isEmpty(), "Description cannot be empty");
    Refuse(FOPTSEDPROPERTIESNew == NullInteger, "Please select an Sediment property");
}
