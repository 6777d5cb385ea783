// The import report window: after a download, a saved image or a DataTrak import it shows how
// many dives came in, how many were taken and refused, and lists each refused dive with its date
// and reason.
#pragma once

#include <string>
#include <vector>

#include "common/templatedialog.h"
#include "exchange/logic/importreport.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class importwin : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 28;

    explicit importwin(const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the report modally over owner; the window keeps its own copy while it is open.
    // appendRows false puts each row on top; hideNotNewer leaves out not-newer dives, whose number
    // the window then shows in a row of its own. An empty list disables the list. A file with more
    // records than it counts is said under the counts.
    void Create(QWidget* owner, const exchange::ImportReport& report, bool appendRows, bool hideNotNewer);

    std::string CountText(int n) const;
    std::string RejectReasonText(int reason) const;

    QTreeWidget* lv_1 = nullptr;
    QLabel* label_1 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* cb_OK = nullptr;
    QLabel* label_celkem = nullptr;
    QLabel* label_prijato = nullptr;
    QLabel* label_odmitnuto = nullptr;
    QLabel* label_4 = nullptr;           // caption of the skipped count
    QLabel* label_preskoceno = nullptr;  // count of the dives skipped as not newer
    QLabel* label_more = nullptr;        // records beyond the file's count were not read

public slots:
    // Esc presses the close button.
    void reject() override;

private:
    void OnCreate();
    void SetTexts();

    exchange::ImportReport report_;
    bool appendRows_ = true;
    bool hideNotNewer_ = false;
};
