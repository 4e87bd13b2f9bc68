#pragma once

#include "diagnostics/bounce_test/bounce_plot.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class QTreeWidget;

// One row of the statistics list: the channel, the open line's text when it is open, else the means.
struct BounceStatRow {
    std::string channel;
    std::string open;
    std::array<std::string, kBounceParams> means; // by BounceParam
};
std::vector<BounceStatRow> BounceStatRowsOf(const CPlotLineRudTest& plot);

// What the statistics dialog asks of the plot. The plot belongs to its window's thread, so these reach it there.
class BounceStatSource {
public:
    virtual ~BounceStatSource() = default;
    virtual std::vector<BounceStatRow> Rows() = 0;
    virtual void SortRows(int key, int counter) = 0;
    // False when the report could not be written whole.
    virtual bool WriteReport(std::ostream& out) = 0;
};

// The means of every geophone parameter over the tests of the run, a row per channel. A click on a column's header
// sorts by it, ascending and descending in turn; "CH #" restores channel order. "Save into file..." writes the
// statistics into a file of the test results folder.
class CBounceStatDlg : public CZovDialog {
public:
    struct Links {
        BounceStatSource& source;
        int tests = 0;
        std::string cableName;
        // The live cable set takes the name that the statistics were saved under.
        std::function<void(const std::string& name)> renameCable;
        // The folder of the statistics files, as a stored path.
        std::string folder;
        std::function<bool(const std::string& question)> ask;
        std::function<void(const std::string& message)> tell;
        // Shows the saved file; false when the viewer could not be started.
        std::function<bool(const std::filesystem::path& file)> view;
    };

    explicit CBounceStatDlg(Links links, QWidget* parent = nullptr);

    // The click on the header of a column, as the list gives it.
    void ClickColumn(int column);
    // Writes the statistics into `stored`, a path in the folder. False, said, and nothing changed when it fails.
    bool SaveInto(const std::string& stored);

protected:
    void OnInitDialog() override;

private:
    void FillList();
    void SaveIntoFile();

    Links m_links;
    QTreeWidget* m_list;
    TextField* m_spec;
    int m_clicks = -1;
};

// A cable name as a plain file name of the folder: no folder part, nothing the file system or a shell reads.
std::string PlainFileName(std::string_view name);
// The program that shows a text file: the settings' command "TextViewer" with the file as its last argument.
bool ViewTextFile(const std::filesystem::path& file);
