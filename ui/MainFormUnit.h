// The main window: four labelled fields, one per unit, with their error marks.
#pragma once

#include "../engine/FieldConversion.h"
#include "../toolkit/Control.h"
#include "../toolkit/Edit.h"
#include "../toolkit/Form.h"

namespace quantilo {

class TMainForm : public toolkit::TForm, public TFieldConversion {
public:
    TMainForm();

    toolkit::TLabel Label1;
    toolkit::TLabel Label2;
    toolkit::TLabel Label3;
    toolkit::TLabel Label4;
    toolkit::TEdit BytesEdit;
    toolkit::TEdit KEdit;
    toolkit::TEdit MEdit;
    toolkit::TEdit GEdit;
    toolkit::TImage ErrorImage1;
    toolkit::TImage ErrorImage2;
    toolkit::TImage ErrorImage3;
    toolkit::TImage ErrorImage4;

    void FormCreate(toolkit::TForm& Sender);
    void FormKeyDown(WORD& Key);
    void BytesEditClick(toolkit::TEdit& Sender);
    void KEditClick(toolkit::TEdit& Sender);
    void MEditClick(toolkit::TEdit& Sender);
    void GEditClick(toolkit::TEdit& Sender);
};

extern TMainForm* MainForm;

}  // namespace quantilo
