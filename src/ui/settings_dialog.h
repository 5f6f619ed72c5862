#pragma once

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QLabel;

namespace versalume {

class Library;
class RemoteTab;
class Settings;
struct ScreenConfig;

// A colour swatch: shows its colour (or "—  transparent" for none) and opens
// the colour picker when pressed. It never takes keyboard focus, so the
// operator's typing stays where it was.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(const QString& color, bool allow_none = false,
                         QWidget* parent = nullptr);

    QString color() const { return _color; }
    void set_color(const QString& color);
    void clear_color();

    // The swatch's text colour: black on light colours, white on dark ones,
    // judged by HSL lightness (0..255) above 130.
    static QString text_color_for(const QString& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _pick();
    void _refresh();

    QString _color;
    bool _allow_none;
};

// One configured output screen: which screen, which languages, which on top.
class ScreenRow : public QFrame
{
    Q_OBJECT
public:
    explicit ScreenRow(const ScreenConfig& config, QWidget* parent = nullptr);

    ScreenConfig config() const;

    QComboBox* screen = nullptr;
    QComboBox* mode = nullptr;
    QComboBox* top = nullptr;
    QPushButton* remove = nullptr;

private:
    void _sync_top();
};

// The tabbed set-up dialog. Built anew for every opening from the current
// settings; writes them back only when OK is pressed.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(Library& library, Settings& settings, QWidget* parent = nullptr);

    // True after OK when the values were applied but the settings file could
    // not be written (a read-only program folder); the operator has been told.
    bool save_failed() const { return _save_failed; }

    // Editing controls, one per setting; public so the control window's tests
    // and the dialog's own tests can drive them as an operator would.
    QComboBox* theme_cb = nullptr;
    QComboBox* ui_lang = nullptr;
    QComboBox* layout_cb = nullptr;
    QDoubleSpinBox* touch_scale = nullptr;
    QCheckBox* auto_project = nullptr;

    QComboBox* primary_cb = nullptr;
    QComboBox* secondary_cb = nullptr;
    QCheckBox* show_secondary = nullptr;

    QList<ScreenRow*> _screen_rows;

    ColorButton* bg_color = nullptr;
    QLineEdit* bg_image = nullptr;
    QDoubleSpinBox* margin = nullptr;
    QDoubleSpinBox* gap = nullptr;
    QCheckBox* show_ref = nullptr;
    QDoubleSpinBox* ref_size = nullptr;
    ColorButton* ref_color = nullptr;
    QDoubleSpinBox* min_text = nullptr;       // smallest readable text; passages page below it
    QSpinBox* transition = nullptr;           // fade time in ms; 0 = a cut
    QFontComboBox* f1 = nullptr;
    ColorButton* c1 = nullptr;
    ColorButton* k1 = nullptr;
    QCheckBox* b1 = nullptr;
    QDoubleSpinBox* m1 = nullptr;
    QDoubleSpinBox* w1 = nullptr;
    QCheckBox* same_font = nullptr;
    QFontComboBox* f2 = nullptr;
    ColorButton* c2 = nullptr;
    ColorButton* k2 = nullptr;
    QCheckBox* b2 = nullptr;
    QDoubleSpinBox* m2 = nullptr;

    QCheckBox* ndi_enabled = nullptr;
    QLineEdit* ndi_name = nullptr;
    QSpinBox* ndi_fps = nullptr;
    QSpinBox* ndi_w = nullptr;
    QSpinBox* ndi_h = nullptr;
    QComboBox* ndi_mode = nullptr;
    QComboBox* ndi_top = nullptr;
    QComboBox* ndi_bg_mode = nullptr;
    ColorButton* ndi_bg = nullptr;
    QComboBox* ndi_text_mode = nullptr;
    ColorButton* ndi_c1 = nullptr;
    ColorButton* ndi_c2 = nullptr;
    QCheckBox* ndi_plain = nullptr;
    QLabel* ndi_status = nullptr;

    RemoteTab* remote_tab = nullptr;

    void _add_screen_row(const ScreenConfig& config);
    void _remove_screen_row(ScreenRow* row);
    void _pick_image();
    void _sync_fonts();
    void _sync_ndi();
    void _save();

    static QWidget* _color_row(ColorButton* button);

private:
    QWidget* _tab_look();
    QWidget* _tab_languages();
    QWidget* _tab_screens();
    QWidget* _tab_type();
    QWidget* _tab_ndi();
    QComboBox* _translation_combo(const QString& current);
    void _fit_to_screen();
    QDoubleSpinBox* _spin(double value, double lo, double hi,
                          const QString& suffix, double step = 0.5);

    Library& lib;
    Settings& s;
    QVBoxLayout* _screen_list = nullptr;
    QTabWidget* _tabs = nullptr;
    bool _save_failed = false;
};

} // namespace versalume
