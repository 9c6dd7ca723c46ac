#pragma once
// The cruise editor: a cruise's name and its route of presets, each with a
// speed and a dwell time; speed and dwell time of a row are changed in place
// with a combo box over the cell. OK hands the cruise to the cruise page.
// The controls are laid out from their texts' widths, so no text is cut in
// either language.
#include <array>
#include <memory>

#include "controls/CZPublicDlg.h"
#include "plugins/rtvideo/models/CruiseSet.h"
#include "plugins/rtvideo/models/PresetMap.h"

class CPTZPresetPage;
class CZComboBox;
class CZEdit;
class CZListCtrl;
class CZTransStatic;
class IZLanguage;

constexpr int kCruiseEditorId = 2037;

class CPTZCruiseDlg : public CZPublicDlg {
public:
    // `mode` kCruiseAdd or kCruiseModify; `number` 0 when adding.
    CPTZCruiseDlg(CPTZPresetPage& page, IZLanguage* language, int mode, int number, QWidget* parent);
    ~CPTZCruiseDlg() override;

    void SetPresetsAndSet(const CPresetMap& presets, const CruiseWaySet& set);
    bool OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void AddPoint();
    void DeletePoint();
    void ClearPoints();
    void MovePoint(int step);
    // The in-place combo box over column 2 (speed) or 3 (dwell time) of a row; other columns hide both.
    void EditCell(int row, int column);
    void ChooseInPlace(int value);

    CZEdit* NameEdit() const { return m_name.get(); }
    CZListCtrl* Points() const { return m_points.get(); }
    CZComboBox* PresetNumbers() const { return m_numbers.get(); }
    CZComboBox* Speed() const { return m_speed.get(); }
    CZComboBox* Dwell() const { return m_dwell.get(); }
    CZComboBox* InPlace() const;
    // The key of the last refusal ("" none).
    const std::string& Refusal() const { return m_refusal; }

private:
    void CreateLabels();
    // Places every control and sizes the dialog to hold them.
    void LayOut();
    void HideInPlace();
    void SwapRows(int a, int b);
    void AppendRow(int preset, int speed, int dwell);
    CruiseWay BuildRecord() const;
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    CPTZPresetPage& m_page;
    IZLanguage* m_language;
    int m_mode;
    int m_number;
    CPresetMap m_presets;
    CCruiseSet m_set;
    CruiseWay m_opened{};
    int m_editRow = -1;
    int m_editColumn = -1;
    std::string m_refusal;
    std::unique_ptr<CZEdit> m_name;
    std::unique_ptr<CZListCtrl> m_points;
    std::unique_ptr<CZComboBox> m_numbers, m_names, m_speed, m_dwell, m_speedInPlace, m_dwellInPlace;
    std::unique_ptr<CImgButton> m_up, m_down, m_add, m_delete, m_clear;
    // Route title, preset title, cruise name, preset number, preset name, speed, dwell time.
    std::array<std::unique_ptr<CZTransStatic>, 7> m_labels;
};
