// The graph-colour dialog: one button for each of the 14 colours of the profile graph; each opens
// the colour chooser preset with its colour and stores a confirmed choice at once into the program
// state's graph colours. The profile-graph page owns one and opens it modally; after it closes the
// page rebuilds its pens, redraws and has the colours saved.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace common {
struct GraphColours;
class Texts;
}  // namespace common

class grphcolor final : public QDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 43;

    // The graph colours and the texts belong to the caller and outlive the dialog.
    grphcolor(common::GraphColours& colours, const common::Texts& texts, QWidget* ownerPage = nullptr);

    // Shows the dialog modally over the owner; true after the close button (also Enter and Esc),
    // false when closed otherwise. The colours confirmed meanwhile stay changed either way.
    bool Create(QWidget* owner);
    void SetTexts();
    // The click on colour button 0..13 (template order).
    void PickColour(int button);
    // The graph colour (0 = COLOR1) that a button edits: the thermocline button comes before the
    // three buttons of COLOR11..COLOR13.
    static int colourSlotOf(int button);
    // Pixels a colour button's caption line may take beside its swatch.
    static int captionRoom(const QPushButton& button);

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QPushButton* cb_background = nullptr;
    QPushButton* cb_axis = nullptr;
    QPushButton* cb_deko = nullptr;
    QPushButton* cb_profile = nullptr;
    QPushButton* cb_enddive = nullptr;
    QPushButton* cb_diveup = nullptr;
    QPushButton* cb_textline = nullptr;
    QPushButton* cb_comment = nullptr;
    QPushButton* cb_dekostop = nullptr;
    QPushButton* cb_dekoviolate = nullptr;
    QPushButton* cb_termklima = nullptr;
    QPushButton* cb_airtransmit = nullptr;
    QPushButton* cb_hardwork = nullptr;
    QPushButton* cb_lowreserve = nullptr;
    QPushButton* cb_quit = nullptr;
    QWidget* ownerPage = nullptr;

    const std::array<QPushButton*, 14>& colourButtons() const { return buttons_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSwatch(int button);
    // Lays the 14 colour buttons out in five columns of this width, and the close button and the
    // dialog to match.
    void layoutButtons(int buttonWidth);

    std::array<QPushButton*, 14> buttons_{};
    QString langText(const char* key) const;
    common::GraphColours& colours_;
    const common::Texts& texts_;
};
