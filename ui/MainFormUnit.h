// The main window: a row per unit, its caption, its box and its error mark,
// and the notification-area icon that shows and hides it.
#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "engine/FieldConversion.h"
#include "engine/Units.h"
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
    // A unit's row, made from the table of units: its controls, and its box
    // and mark as the conversion sees them.
    struct TRow {
        toolkit::TLabel& Caption;
        toolkit::TEdit& Box;
        toolkit::TImage& Mark;
        TEditField Field{Box};
        TImageMark ShownMark{Mark};
    };
    TRow AddRow(const TUnit& unit);
    // Made before the members below that name their controls.
    std::array<TRow, kUnitCount> FRows;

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
    TRow& Row(TSourceUnit unit) { return FRows[RowOf(unit)]; }

    toolkit::TApplication& FApplication;
    TFieldConversion FConversion;
    // Added by FormCreate, removed by FormDestroy or, failing that, with the form.
    std::optional<toolkit::TNotifyIcon> FTrayIcon;
};

// The main form, from its construction to its destruction.
extern TMainForm* MainForm;

}  // namespace quantilo
