// The import report window: after a download, a saved image or a DataTrak import it shows how
// many dives came in, how many were taken and refused, and lists each refused dive with its date
// and reason. The caller owns the counts and the list; the window reads them while it opens.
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

    // Must come before every Create. A null count shows as -1; a null or empty list disables the
    // list. appendRows false puts each row on top; hideNotNewer leaves out not-newer dives.
    void SetImportResult(const int* read, const int* accepted, const int* rejected,
                         const std::vector<exchange::ImportReject>* list, bool appendRows, bool hideNotNewer);
    void SetImportResult(const exchange::ImportReport& report, bool appendRows, bool hideNotNewer) {
        SetImportResult(&report.read, &report.accepted, &report.rejected, &report.rejects, appendRows,
                        hideNotNewer);
    }
    // Shows the window modally over owner.
    bool Create(QWidget* owner);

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

public slots:
    // Esc presses the close button.
    void reject() override;

private:
    void OnCreate();
    void SetTexts();

    const int* read_ = nullptr;
    const int* accepted_ = nullptr;
    const int* rejected_ = nullptr;
    const std::vector<exchange::ImportReject>* list_ = nullptr;
    bool appendRows_ = true;
    bool hideNotNewer_ = false;
};
