/*
 * Unpacks two records into the control's positional constructor arguments. Both records arrive by
 * value, so the moves consume only this function's copies.
 */
#include "editor/gui_control_factory.h"

#include <utility>

std::unique_ptr<TubrixGUIControl> MakeTubrixGUIControl(const IRECT& bounds, EditorCallbacks c, EditorStartValues v)
{
    // The argument order must follow the constructor exactly. Several neighbours share a type,
    // such as stepToPreviousPreset and stepToNextPreset or the two trims, and exchanging them
    // would still compile.
    return std::make_unique<TubrixGUIControl>(
        bounds, std::move(v.name), std::move(v.description), std::move(c.requestOpenDesign),
        std::move(c.saveCurrentDesign), std::move(c.saveDesignAs), std::move(c.setPlayerView),
        std::move(c.setAmplifierEnabled), std::move(c.setSectionEnabled), std::move(c.setToneStackPosition),
        std::move(c.setSectionBypassGain), std::move(c.setOversampling), std::move(c.setDnaByte),
        std::move(c.copyPreampStage), std::move(c.setPreampStageDna), std::move(c.setToneStackDna),
        std::move(c.setPowerAmpDna), std::move(c.setKnob), std::move(c.setTrim), v.dna, v.knobs, v.oversampling,
        v.inputTrimDb, v.outputTrimDb, std::move(v.script), std::move(v.playerControlValues),
        std::move(c.setUserControlsScript), std::move(c.setPlayerControlValue), std::move(c.getMidiCCState),
        std::move(c.getHostSampleRate), std::move(c.setDesignName), std::move(c.setDesignDescription),
        std::move(c.stepToPreviousPreset), std::move(c.stepToNextPreset), std::move(c.requestPresetByIndex),
        std::move(c.requestFactoryCollection), std::move(c.requestUserCollection), std::move(c.requestNewDesign),
        v.playerView);
}
