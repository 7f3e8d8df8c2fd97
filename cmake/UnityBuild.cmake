# Sources kept out of the unity batches (MEREL_UNITY). A batch is one
# translation unit, so names private to a source (an unnamed namespace,
# static functions, aliases) meet those of its neighbours. The sources below
# declare such a name again, or a name that would make a neighbour's call
# ambiguous; each is compiled on its own, as in the normal build.
#
# A new source whose local name clashes in its batch fails the unity build
# with a redefinition or an ambiguous call. Worse, a local function named
# like a neighbour's with other parameters is an overload in the batch, and
# a call may pick the neighbour's silently. Give such a name a distinctive
# form, or list the source below. A `using` declaration or directive at a
# source's file scope reaches the sources after it in the batch: a helper
# shared by many tests (testsupport::, hosttest::) needs a name that no test
# gives a helper of its own.

# merel_unity_skip(<target> <file>...)
# Files are given from the project root.
function(merel_unity_skip target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(directory ${target} SOURCE_DIR)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} DIRECTORY ${directory} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Local tables, labels and limits named like a neighbour's.
merel_unity_skip(merel_platform platform/ScrollBar.cpp platform/MessageBox.cpp)
merel_unity_skip(merel_foundation foundation/usernotice/VMErrorDialog.cpp)
merel_unity_skip(merel_host host/mainwindow/MainWindow.cpp)
merel_unity_skip(merel_graphics graphics/viewtrans/DXTransitionRotate.cpp graphics/ririduri/FrameSkipper.cpp)
merel_unity_skip(merel_sound sound/output/DirectSoundBuffer.cpp)
merel_unity_skip(merel_images images/decodecg/DecodeTGA.cpp images/cgmanager/DebugCGLoader.cpp)
merel_unity_skip(merel_images_apeg images/apeg/MotionKernelsVector.cpp)
merel_unity_skip(merel_asm tools/ainasm/DebugWriter.cpp)

# Xlib's macros (None, Status, Bool) would reach the neighbours.
merel_unity_skip(merel_platform platform/X11Window.cpp)
merel_unity_skip(merel_tests_host tests/host/WindowCloseRequest.cpp tests/host/X11Crossings.cpp
  tests/host/X11Input.cpp)

# The AVX2 rows are compiled under a target pragma: in a batch, the row
# templates a neighbour included first would be built without it.
merel_unity_skip(merel_graphics graphics/graph/PixelRowsAvx2.cpp)
# A class with a member of a type local to its source: GCC warns about that
# once the source is no longer the main file.
merel_unity_skip(merel_host host/startup/IniFile.cpp)

# Key codes and small helpers each view declares for itself.
merel_unity_skip(merel_parts parts/sprites/SpriteSurface.cpp)
merel_unity_skip(merel_parts_flat parts/flat/FlatEmitterViewParticles.cpp)
merel_unity_skip(merel_parts_widgets
  parts/widgets/form/GUIFormViewInput.cpp
  parts/widgets/textbox/GUITextBoxView.cpp
  parts/widgets/textedit/TextEditCore.cpp)

# Each widget's script functions name its model and view `Model` and `View`.
file(GLOB widget_functions RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/parts/script/*Functions.cpp)
merel_unity_skip(merel_parts_script ${widget_functions})

# The particle sources each name the effect's values (spawn shapes, attitude
# kinds, the frame length) for themselves; the ground grid has vector
# helpers named like the scene's.
file(GLOB particle_sources RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/engine3d/particles/*.cpp)
merel_unity_skip(merel_engine3d ${particle_sources} engine3d/scene/2DDetectionGrid.cpp)

# Test sources. Tests keep their helpers apart by distinctive names (or a
# namespace named after the file); those below, in folders being reworked,
# are kept out instead.
merel_unity_skip(merel_tests_parts
  tests/parts/PartsStateRoundTripTest.cpp
  tests/parts/core/GUIModelTest.cpp
  tests/parts/sprites/SpriteSurfaceBlenderTest.cpp
  tests/parts/sprites/construction/ConstructionSurfaceMakerTest.cpp
  tests/parts/widgets/CheckBoxTest.cpp
  tests/parts/widgets/MessageWindowTest.cpp
  tests/parts/widgets/PanelTest.cpp
  tests/parts/widgets/PictureLimitStateTest.cpp
  tests/parts/widgets/RadioBoxTest.cpp
  tests/parts/widgets/TextBoxTest.cpp)
merel_unity_skip(merel_tests_vm
  tests/vm/tarnvm/JaffaVMDispatchTest.cpp
  tests/vm/tarnvm/JaffaVMStringsTest.cpp
  tests/vm/tarnvm/OperatorsTest.cpp
  tests/vm/tarnvm/ResumeTest.cpp
  tests/vm/tarnvm/StringLibraryTest.cpp
  tests/vm/tarnvm/SystemLibraryTest.cpp)
# The fake main system holds its services as members of types local to its
# source (GCC's -Wsubobject-linkage once the source is not the main file).
merel_unity_skip(merel_test_support tests/support/FakeMainSystem.cpp)
