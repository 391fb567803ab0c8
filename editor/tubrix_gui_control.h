#pragma once
// The whole editor: one control over the entire window that draws every page itself in immediate mode
// and, on input, hit-tests the rectangles it cached while drawing. It keeps its own copy of every value it
// shows and reports each change through exactly one EditorCallbacks member; the plug-in writes values
// back through the setters.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "design/user_control_script.h"
#include "editor/editor_callbacks.h"
#include "editor/editor_hit_rects.h"
#include "editor/editor_text_state.h"
#include "editor/plot_model.h"
#include "editor/preset_browser_state.h"
#include "editor/reference_dataset.h"
#include "editor/user_control_list.h"
#include "platform/graphics/icontrol.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/ilayer.h"
#include "platform/graphics/ipopupmenu.h"

using DnaBytes = std::array<std::uint8_t, 73>;
using KnobValues = std::array<double, 7>;
using SectionFlags = std::array<bool, 6>;

// Where the top bar draws during one DrawTopBar: the context, the grid origin and unit sizes, the line
// thickness. The trim and section-cell routines draw through it.
struct TopBarGrid
{
    IGraphics* g = nullptr;
    float left = 0.f;
    float top = 0.f;
    float u = 1.f; // one grid column
    float v = 1.f; // one grid row
    float t = 1.f; // line thickness

    float X(float column) const { return left + column * u; }
    float Y(float row) const { return top + row * v; }
};

class TubrixGUIControl : public IControl
{
public:
    // Arguments in the order the plug-in's layout function passes them.
    TubrixGUIControl(const IRECT& bounds, std::string designName, std::string designDescription,
                     EditorCallbacks::ActionFunction requestOpenDesign,
                     EditorCallbacks::ActionFunction saveCurrentDesign,
                     EditorCallbacks::ActionFunction saveDesignAs, EditorCallbacks::FlagFunction setPlayerView,
                     EditorCallbacks::FlagFunction setAmplifierEnabled,
                     EditorCallbacks::SectionFlagFunction setSectionEnabled,
                     EditorCallbacks::IndexFunction setToneStackPosition,
                     EditorCallbacks::IndexValueFunction setSectionBypassGain,
                     EditorCallbacks::IndexFunction setOversampling, EditorCallbacks::DnaByteFunction setDnaByte,
                     EditorCallbacks::StagePairFunction copyPreampStage,
                     EditorCallbacks::PreampStageDnaFunction setPreampStageDna,
                     EditorCallbacks::ToneStackDnaFunction setToneStackDna,
                     EditorCallbacks::PowerAmpDnaFunction setPowerAmpDna, EditorCallbacks::IndexValueFunction setKnob,
                     EditorCallbacks::TrimFunction setTrim, const DnaBytes& dna, const KnobValues& knobs,
                     int oversamplingFactor, double inputTrim, double outputTrim, std::string script,
                     std::vector<double> playerValues, EditorCallbacks::TextFunction setUserControlsScript,
                     EditorCallbacks::IndexValueFunction setPlayerControlValue,
                     EditorCallbacks::MidiCCStateFunction getMidiCCState,
                     EditorCallbacks::SampleRateFunction getHostSampleRate,
                     EditorCallbacks::TextFunction setDesignName, EditorCallbacks::TextFunction setDesignDescription,
                     EditorCallbacks::ActionFunction stepToPreviousPreset,
                     EditorCallbacks::ActionFunction stepToNextPreset,
                     EditorCallbacks::IndexFunction requestPresetByIndex,
                     EditorCallbacks::ActionFunction requestFactoryCollection,
                     EditorCallbacks::ActionFunction requestUserCollection,
                     EditorCallbacks::ActionFunction requestNewDesign, bool playerViewShown);
    ~TubrixGUIControl() override;

    // ----- IControl overrides -----
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
    bool OnKeyDown(float x, float y, const IKeyPress& key) override;
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void OnResize() override;
    void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx) override;
    void Draw(IGraphics& g) override;

    // ----- Setters the plug-in calls (UI thread; each asks for a repaint; none calls back) -----
    void SetTrims(double inputDb, double outputDb);
    void SetUserControlsScript(const std::string& text, const std::vector<double>& values);
    void RecomputeEffectiveValues();
    void SetDesignName(const std::string& name);
    void SetDesignDescription(const std::string& description);
    void SetSectionsEnabled(const SectionFlags& flags);
    void SetAmplifierEnabled(bool enabled);
    void SetSectionBypassGains(const std::array<double, 6>& gains);
    void SetDna(const DnaBytes& dna);
    void SetKnobs(const KnobValues& knobs);
    void SetOversampling(int factor);
    void SetToneStackPosition(int position);
    void SetPlayerView(bool shown);
    void SetPresetBrowserState(const std::vector<std::string>& names, bool factoryCollection,
                               bool activePresetFactory, bool modified, bool folderExists, int selected, int count,
                               const std::string& shownName);
    // Every idle tick of the plug-in (20 ms) while the editor exists.
    void OnIdle();

    // ----- Edit model -----
    void SetDnaFromPosition(int row, float x);
    void SetDnaSliderValue(int row, double percent);
    void SetKnobValue(int knob, double value);
    void MarkPlotsDirty(const DnaBytes& previousDna, const KnobValues& previousKnobs);
    // Marks the plots that DNA byte index feeds.
    void MarkPlotsDirtyForDna(int index);
    // plotDirty is kept in computation order; this reads and writes it by PlotId.
    bool& PlotDirty(PlotId plot) { return plotDirty[static_cast<std::size_t>(PlotCacheIndex(plot))]; }
    void InvalidatePlotLayer(PlotId plot);

    // ----- Keyboard, number entry, script editor -----
    void CommitNumberEntry();
    void SetTrim(bool isInput, double db);
    void InsertScriptText(const char* text);
    void LayoutScriptLines();
    std::uint64_t FindCaretLine() const;
    void ScrollScriptToCaret();
    // A press at (x, y) in the script area: focus the script and place the caret under the pointer.
    void PlaceScriptCaretAt(float x, float y);

    // Shown in the footer for a few seconds when the plug-in refused text that would have taken the
    // design past the design file limit.
    void ShowDesignSizeNotice();

    // ----- Frame, top bar, footer -----
    void DrawTopBar(IGraphics& g, const IRECT& editorRect, float barHeight);
    void DrawTrimsEdit(float gridFrom, float gridTo, const char* label, bool input, float rowFrom, float rowTo);
    void DrawTrimsPlay(float rowFrom, float rowTo, bool input);
    void DrawSectionCell(IGraphics& g, const IRECT& valueRect, int section, const IText& style);
    void DrawFooter(IGraphics& g, const IRECT& editorRect, float footerHeight, float margin, float scale);
    void DrawDesignNameField(IGraphics& g, const IText& style, float inset, const char* placeholder);
    void DrawDesignDescriptionField(IGraphics& g, const IText& style, float inset, bool showPlaceholder);

    // ----- EDIT page -----
    void DrawEditPage(IGraphics& g, const IRECT& editorRect, float barHeight, float footerHeight, float margin,
                      const IText& panelTitleText, const IText& bodyText, const IText& smallText,
                      const IText& labelText);
    void DrawDnaRow(IGraphics& g, const IRECT& row, int index, const IText& style);
    void DrawKnobRow(IGraphics& g, const IRECT& row, const char* name, int knob, const IText& style);

    // ----- Plots -----
    void DrawPreampResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText);
    void DrawPreampTransferPlot(IGraphics& g, const IRECT& r, const IText& bodyText);
    // Four curve slots (frequency, magnitude); a null vector leaves the slot out.
    void DrawResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText, const char* title,
                          const std::array<const std::vector<double>*, 4>& freqs,
                          const std::array<const std::vector<double>*, 4>& mags, const std::array<IColor, 4>& colours,
                          int highlighted, const ReferenceDataset* reference);
    void DrawPowerAmpResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText);
    void DrawPowerAmpTransferPlot(IGraphics& g, const IRECT& r, const IText& bodyText);

    // ----- PLAY page and user-controls list -----
    void DrawPlayPage(IGraphics& g, const IRECT& editorRect, float barHeight, float footerHeight, float margin,
                      const IText& bodyText);
    void DrawUserControls(IGraphics& g, const IRECT& listRect, const IText& nameStyle, float minRowHeight,
                          float maxRowHeight, float rowGap);
    void ScrollUserControlsTo(float thumbTop);
    void SetUserControlFromPosition(int row, float x);
    void SetPlayerControlValue(int control, double value);
    void PollMidiControllers();

    // ----- Menus, DNA block presets, DNA clipboard -----
    void ShowPresetsMenu(float x, float y);
    void ShowScriptMenu(float x, float y);
    void ShowPreampDnaMenu(float x, float y);
    void ShowToneStackDnaMenu(float x, float y);
    void ShowPowerAmpDnaMenu(float x, float y);
    void ShowPlotMenu(PlotId plot, float x, float y);
    void CopyDnaBlock(int first, int count);
    // block: 0 preamp stage, 1 tone stack, 2 power amp.
    void PasteDnaBlock(int first, int count, int block);
    void ClonePreampStage(int destination, int source);

    // ----- Reference datasets and export -----
    void OnReferenceDatasetChosen(PlotId plot, const WDL_String& fileName, const WDL_String& folder);
    void CopyPlotDatasetToClipboard(PlotId plot);

    // ----- State -----
    // Top-bar text fields.
    TextField designNameField;
    TextField designDescriptionField;
    // Number entry.
    NumberEntry numberEntry;
    // Callbacks.
    EditorCallbacks callbacks;
    // Script and user controls.
    ScriptEditorState scriptEditor;
    UserControlScript userControlScript;
    std::vector<double> playerControlValues;
    std::array<std::uint64_t, 128> midiCcStamps{};
    UserControlList userControlList;
    // Plots.
    PlotModel plotModel;
    double plotSampleRate = 48000.0;
    // Computation order (see PlotCacheIndex); use PlotDirty for a PlotId.
    std::array<bool, kPlotCount> plotDirty{true, true, true, true, true};
    std::array<ILayerPtr, kPlotCount> plotLayers;
    std::array<IRECT, kPlotCount> plotLayerRects{};
    // Edit model.
    DnaBytes effectiveDna{};
    KnobValues effectiveKnobs{};
    DnaBytes designDna{};
    KnobValues designKnobs{};
    std::array<bool, 73> dnaScriptDriven{};
    std::array<bool, 7> knobScriptDriven{};
    int oversampling = 1;
    int toneStackPosition = 4;
    int selectedStage = 0;
    int dnaDragRow = -1;
    int knobDragRow = -1;
    int userControlDragControl = -1;
    double inputTrimDb = 0.0;
    double outputTrimDb = 0.0;
    bool playerView = true;
    bool amplifierEnabled = true;
    SwitchAnimation themeSwitch;
    SwitchAnimation pageSwitch;
    SwitchAnimation powerSwitch{1.f};
    int plotRoundRobin = 0;
    int plotMenuPlot = -1;
    PresetBrowserState presetBrowser;
    // Menus.
    IPopupMenu plotMenu{"Plot"};
    IPopupMenu presetsMenu{"Presets"};
    IPopupMenu scriptMenu{"Script"};
    IPopupMenu preampDnaMenu{"Preamp DNA"};
    IPopupMenu* preampPresetMenu = nullptr;
    IPopupMenu toneStackDnaMenu{"Tone Stack DNA"};
    IPopupMenu* toneStackPresetMenu = nullptr;
    IPopupMenu powerAmpDnaMenu{"Power Amp DNA"};
    IPopupMenu* powerAmpPresetMenu = nullptr;
    bool scriptMenuOpen = false;
    bool presetsMenuOpen = false;
    bool preampDnaMenuOpen = false;
    bool toneStackDnaMenuOpen = false;
    bool powerAmpDnaMenuOpen = false;
    int dnaMenuStage = 0;
    std::array<ReferenceDataset, kPlotCount> referenceDatasets;
    std::array<bool, kPlotCount> referenceShown{true, true, true, true, true};
    SectionFlags effectiveSections{true, true, true, true, true, true};
    SectionFlags designSections{true, true, true, true, true, true};
    std::array<double, 6> sectionBypassGains{};
    std::array<bool, kPlotCount> plotVisible{true, true, true, true, true};
    std::array<bool, 4> preampNonLinStageCurves{true, true, true, true};
    std::array<bool, 4> preampLinStageCurves{true, true, true, true};
    EditorHitRects hitRects;
    // The EDIT page's scale at its last drawing (1 at the reference size): the rows size their fixed parts
    // by it.
    float pageScale = 1.f;

    // The footer's notice and the idle ticks it stays for (0: none shown).
    std::string footerNotice;
    int footerNoticeTicks = 0;

    // The grid of the top bar being drawn (valid inside DrawTopBar).
    TopBarGrid topBarGrid;

private:
    // Step 5 of the script setter: the values fitted to the compiled controls.
    void FitPlayerValuesToScript();
    bool TextFieldKey(TextField& field, const IKeyPress& key, const EditorCallbacks::TextFunction& onChange);
    bool NumberEntryKey(const IKeyPress& key);
    bool ScriptEditorKey(const IKeyPress& key);
    void DrawTextField(IGraphics& g, TextField& field, const IText& style, float inset, const char* placeholder,
                       bool placeholderMode);
    void DrawSectionStrip(IGraphics& g);
    void DrawPresetBrowser(IGraphics& g);
    void DrawMeterScale(IGraphics& g);
    void DrawTrimValue(IGraphics& g, const IRECT& valueRect, bool input, float caretInset);
};
