#pragma once

#include "display/framework/print_job.h"
#include "geometry/refraction/refraction_plots.h"
#include "model/params/records/printer_setup.h"
#include "widgets/zov_dialog.h"

#include <memory>

class QKeyEvent;

// The refraction QC's dialog, for the keypad. In the layer assignment view the operator gives each pick of the
// spread a layer code 0-5 on its time-distance plot; in the result view DELQA's depth plots are shown and a report
// printed. OK goes on: to DELQA, or from the results back to the assignment.
class CLayerAssignDlg : public CZovDialog {
public:
    enum class View { Assignment, Result };

    struct Printing {
        PrinterSetup setup;
        PrinterFactory factory; // empty: the system's printer
    };

    // The spread's codes are edited in place. The result view reads "ZPlot.OUT", and prints "DELQA.OUT", of the
    // DELQA folder.
    CLayerAssignDlg(RefractionSpread& spread, bool metric, View view, std::filesystem::path delqaFolder,
                    Printing printing, QWidget* parent = nullptr);
    ~CLayerAssignDlg() override;

    // False when the view could not open, which the operator has been told; the dialog then is not shown.
    bool Prepare();
    // Prepare, then show: OK or Cancel.
    bool Run() { return Prepare() && DoModal(); }

    // Paints the plot area.
    void PaintPlot(QPainter& painter, const QRect& area);

    // For tests: the cursor, and whether the report's print has ended.
    int CurrentShot() const { return m_shot; }
    int CurrentSlot() const { return m_slot; }
    void WaitForPrint() { m_print.Join(); }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int SlotCount() const;
    const RefractionShot& Shot(int index) const;
    std::vector<int> ShotOrder(int slot) const;
    void MoveAlongShot(int direction);
    void MoveAcrossShots(int direction);
    void AssignCode(int code);
    void ShowCurrentFile();
    bool PrintReport();

    RefractionSpread& m_spread;
    bool m_metric;
    View m_view;
    std::filesystem::path m_folder;
    Printing m_printing;
    TimeDistanceView m_plot;
    int m_shot = 0; // index into the spread's shots
    int m_slot = 0;
    bool m_group = false;
    int m_groupStart = 0;
    int m_depthPlot = 1;
    std::optional<DelqaResult> m_result;
    QWidget* m_area = nullptr;
    PrintJob m_print;
};
