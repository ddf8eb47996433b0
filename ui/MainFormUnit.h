// The main window: four labelled fields, one per unit, with their error
// marks, and the notification-area icon that shows and hides it.
#pragma once

#include <windows.h>

#include <optional>

#include "engine/FieldConversion.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/Edit.h"
#include "toolkit/Form.h"
#include "toolkit/NotifyIcon.h"
#include "ui/FieldBindings.h"
#include "ui/MainFormIds.h"

namespace quantilo {

// The controls belong to the form base, which outlives these references.
class TMainForm : public toolkit::TForm {
public:
    explicit TMainForm(toolkit::TApplication& owner);
    ~TMainForm() override;

    toolkit::TLabel& Label1;
    toolkit::TLabel& Label2;
    toolkit::TLabel& Label3;
    toolkit::TLabel& Label4;
    toolkit::TEdit& BytesEdit;
    toolkit::TEdit& KEdit;
    toolkit::TEdit& MEdit;
    toolkit::TEdit& GEdit;
    toolkit::TImage& ErrorImage1;
    toolkit::TImage& ErrorImage2;
    toolkit::TImage& ErrorImage3;
    toolkit::TImage& ErrorImage4;

    void BytesEditChange(toolkit::TEdit& Sender);
    void KEditChange(toolkit::TEdit& Sender);
    void MEditChange(toolkit::TEdit& Sender);
    void GEditChange(toolkit::TEdit& Sender);
    void FormCreate(toolkit::TForm& Sender);
    void FormDestroy(toolkit::TForm& Sender);
    void FormKeyDown(WORD& Key);
    void BytesEditClick(toolkit::TEdit& Sender);
    void KEditClick(toolkit::TEdit& Sender);
    void MEditClick(toolkit::TEdit& Sender);
    void GEditClick(toolkit::TEdit& Sender);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void HandleIconEvent(toolkit::TNotifyIconEvent event);
    toolkit::TApplication& FApplication;
    // Built after the controls they stand for.
    TEditField FBytesField{BytesEdit};
    TEditField FKField{KEdit};
    TEditField FMField{MEdit};
    TEditField FGField{GEdit};
    TImageMark FMark1{ErrorImage1};
    TImageMark FMark2{ErrorImage2};
    TImageMark FMark3{ErrorImage3};
    TImageMark FMark4{ErrorImage4};
    TFieldConversion FConversion{FBytesField, FKField, FMField, FGField,
                                 FMark1,      FMark2,  FMark3,  FMark4};
    // Added by FormCreate, removed by FormDestroy or, failing that, with the form.
    std::optional<toolkit::TNotifyIcon> FTrayIcon;
};

// The main form, from its construction to its destruction.
extern TMainForm* MainForm;

}  // namespace quantilo
