#pragma once

#include "parts/script/PartsEngineLibrary.h"

// Each family of the library fills the handlers of its own rows.
namespace partsengine {

// 0 to 21: parts by number, layers, the frame update, input suspension,
// the thumbnail, the layer click sound and the part under the cursor.
void FillEngineControl(PartsHandlerTable& handlers);
// 22 to 52: the main scene's activities, their part names, editor flags,
// end keys, extension and background image.
void FillActivities(PartsHandlerTable& handlers);
// 53 to 64: the main scene's GUI messages and a part's user value.
void FillMessageQueue(PartsHandlerTable& handlers);
// 65 to 98: user value, input and save flags, focus, kind, position and Z,
// screen geometry, visual state, origin mode and size.
void FillPartGeometry(PartsHandlerTable& handlers);
// The word entries of its rows that have one of their own.
void FillPartGeometryWords(PartsWordTable& entries);
// 99 to 162: visibility, alpha, colours, filters, scale, rotation, clip
// area, flips, margins, the alpha clipper, links and texture sampling.
void FillPartDisplay(PartsHandlerTable& handlers);
// 163 to 172: parents and children.
void FillPartTree(PartsHandlerTable& handlers);
// 173 to 199 and 203 to 206: input options, comment, effect sounds and
// update options.
void FillPartOptions(PartsHandlerTable& handlers);
// 200 to 202: the keyframe motions of the main EX data.
void FillPartMotion(PartsHandlerTable& handlers);
// 207 to 227: a button's properties.
void FillButtonFunctions(PartsHandlerTable& handlers);
// 228 to 262: a check box's properties and check state.
void FillCheckBoxFunctions(PartsHandlerTable& handlers);
// 263 to 340: vertical and horizontal scroll bars, one handler set for
// both.
void FillScrollbarFunctions(PartsHandlerTable& handlers);
// 341 to 372: a text box's properties, its input method and its edit.
void FillTextBoxFunctions(PartsHandlerTable& handlers);
// 373 to 397: a list box's items, selection, scrolling and look.
void FillListBoxFunctions(PartsHandlerTable& handlers);
// 398 to 432: a combo box and its drop-down list.
void FillComboBoxFunctions(PartsHandlerTable& handlers);
// 433 to 472: a multi-line text box's properties, bars and padding.
void FillMultiTextBoxFunctions(PartsHandlerTable& handlers);
// 473 to 486: a layout box's type, wrapping, alignment and padding.
void FillLayoutBoxFunctions(PartsHandlerTable& handlers);
// 487 to 492: the check boxes of a radio-button box.
void FillRadioButtonBoxFunctions(PartsHandlerTable& handlers);
// 493 to 530: a message window's picture, mark, message and font.
void FillMessageWindowFunctions(PartsHandlerTable& handlers);
// 531 to 568: a spin box's value, bounds, step, decimals and look.
void FillSpinBoxFunctions(PartsHandlerTable& handlers);
// 569 to 582: a panel's size, colour and alpha fades.
void FillPanelFunctions(PartsHandlerTable& handlers);
// 583 to 619: a form's close handshake, size and limits, title bar,
// colours, folding and scroll bars.
void FillFormFunctions(PartsHandlerTable& handlers);
// 620 to 628: a form group's table lists, vertical lists and screen snaps.
void FillFormGroupFunctions(PartsHandlerTable& handlers);
// 629 to 632: a user component's name and data.
void FillUserComponentFunctions(PartsHandlerTable& handlers);
// 633 to 645, 788 and 790: the CG and loop CG of a plain part's state, the
// loading query and the part's effect sounds.
void FillPlainPartCG(PartsHandlerTable& handlers);
// 646 to 680: the text of a plain part's state, its highlights, display
// and fonts.
void FillPlainPartText(PartsHandlerTable& handlers);
// 730 to 769: the Flat of a plain part's state and the engine's Flats.
void FillPlainPartFlat(PartsHandlerTable& handlers);
// 681 to 720: horizontal and vertical gauges and numerals.
void FillPlainPartMeters(PartsHandlerTable& handlers);
// 721 to 729 and 770 to 787: rectangle and CG detection, construction
// programs, 3-D layers and movies.
void FillPlainPartOtherKinds(PartsHandlerTable& handlers);
// 789, 791 to 796 and 803: the busy test, a part's hit test, the system
// scene's reset and settings, the engine's own numbers and a part's drawn
// rectangle.
void FillEngineUtilities(PartsHandlerTable& handlers);
// 797 to 802: the parts state, whole or filtered, and single parts.
void FillPartsState(PartsHandlerTable& handlers);

} // namespace partsengine
