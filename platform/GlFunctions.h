/*
 * Builds a table of OpenGL function pointers from a single macro list, so the program calls OpenGL
 * through looked-up addresses instead of linking to each function. The list is expanded twice:
 * here into pointer members that start null, and in Load into a lookup for each of the same names.
 * The two can't drift apart, because a name added to the list gains both its member and its
 * lookup. The order of use is fixed: make a context current, call Load, check its result, and only
 * then call through the members.
 */
#pragma once

#include <GL/glcorearb.h>

// The OpenGL entry points the GL device calls, loaded through SDL once a
// context is current. Only the device includes this.
namespace platform::gl {

// Each entry pairs a pointer type from glcorearb.h with the function's name without its "gl"
// prefix; Load puts the prefix back, so GetString is looked up as "glGetString". The pair must
// match: Load casts the address to whatever type is given, so a wrong one compiles and then calls
// with the wrong signature. X supplies its own semicolons, since nothing separates the entries.
// Every line but the last needs its trailing backslash, and a // comment inside the list would
// swallow the entries after it, because lines are joined before comments are removed. A name
// listed twice fails to compile as a duplicate member.
#define MEREL_GL_FUNCTIONS(X)                                                                                          \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLENABLEIPROC, Enablei)                                                                                       \
    X(PFNGLDISABLEIPROC, Disablei)                                                                                     \
    X(PFNGLBLENDFUNCSEPARATEIPROC, BlendFuncSeparatei)                                                                 \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                                           \
    X(PFNGLCOLORMASKIPROC, ColorMaski)                                                                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                   \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                     \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                                   \
    X(PFNGLCLIPCONTROLPROC, ClipControl)                                                                               \
    X(PFNGLVIEWPORTINDEXEDFPROC, ViewportIndexedf)                                                                     \
    X(PFNGLDEPTHRANGEINDEXEDPROC, DepthRangeIndexed)                                                                   \
    X(PFNGLGETFLOATI_VPROC, GetFloati_v)                                                                               \
    X(PFNGLGETDOUBLEI_VPROC, GetDoublei_v)                                                                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLCREATEBUFFERSPROC, CreateBuffers)                                                                           \
    X(PFNGLNAMEDBUFFERSTORAGEPROC, NamedBufferStorage)                                                                 \
    X(PFNGLNAMEDBUFFERDATAPROC, NamedBufferData)                                                                       \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, NamedBufferSubData)                                                                 \
    X(PFNGLMAPNAMEDBUFFERRANGEPROC, MapNamedBufferRange)                                                               \
    X(PFNGLUNMAPNAMEDBUFFERPROC, UnmapNamedBuffer)                                                                     \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                                                         \
    X(PFNGLCREATETEXTURESPROC, CreateTextures)                                                                         \
    X(PFNGLTEXTURESTORAGE2DPROC, TextureStorage2D)                                                                     \
    X(PFNGLTEXTURESTORAGE2DMULTISAMPLEPROC, TextureStorage2DMultisample)                                               \
    X(PFNGLTEXTURESUBIMAGE2DPROC, TextureSubImage2D)                                                                   \
    X(PFNGLTEXTUREPARAMETERIPROC, TextureParameteri)                                                                   \
    X(PFNGLGETTEXTUREIMAGEPROC, GetTextureImage)                                                                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREUNITPROC, BindTextureUnit)                                                                       \
    X(PFNGLCREATESAMPLERSPROC, CreateSamplers)                                                                         \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                                   \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                                                                   \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                                                                 \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                                         \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                               \
    X(PFNGLCREATEFRAMEBUFFERSPROC, CreateFramebuffers)                                                                 \
    X(PFNGLNAMEDFRAMEBUFFERTEXTUREPROC, NamedFramebufferTexture)                                                       \
    X(PFNGLCHECKNAMEDFRAMEBUFFERSTATUSPROC, CheckNamedFramebufferStatus)                                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLBLITNAMEDFRAMEBUFFERPROC, BlitNamedFramebuffer)                                                             \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFVPROC, ClearNamedFramebufferfv)                                                       \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFIPROC, ClearNamedFramebufferfi)                                                       \
    X(PFNGLCREATESHADERPROGRAMVPROC, CreateShaderProgramv)                                                             \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLCREATEPROGRAMPIPELINESPROC, CreateProgramPipelines)                                                         \
    X(PFNGLBINDPROGRAMPIPELINEPROC, BindProgramPipeline)                                                               \
    X(PFNGLUSEPROGRAMSTAGESPROC, UseProgramStages)                                                                     \
    X(PFNGLDELETEPROGRAMPIPELINESPROC, DeleteProgramPipelines)                                                         \
    X(PFNGLCREATEVERTEXARRAYSPROC, CreateVertexArrays)                                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLENABLEVERTEXARRAYATTRIBPROC, EnableVertexArrayAttrib)                                                       \
    X(PFNGLVERTEXARRAYATTRIBFORMATPROC, VertexArrayAttribFormat)                                                       \
    X(PFNGLVERTEXARRAYATTRIBIFORMATPROC, VertexArrayAttribIFormat)                                                     \
    X(PFNGLVERTEXARRAYATTRIBBINDINGPROC, VertexArrayAttribBinding)                                                     \
    X(PFNGLVERTEXARRAYVERTEXBUFFERPROC, VertexArrayVertexBuffer)                                                       \
    X(PFNGLVERTEXARRAYELEMENTBUFFERPROC, VertexArrayElementBuffer)                                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                                                         \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                                           \
    X(PFNGLGETINTERNALFORMATIVPROC, GetInternalformativ)                                                               \
    X(PFNGLGETGRAPHICSRESETSTATUSPROC, GetGraphicsResetStatus)                                                         \
    X(PFNGLFINISHPROC, Finish)                                                                                         \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                         \
    X(PFNGLGENERATETEXTUREMIPMAPPROC, GenerateTextureMipmap)

// Members are called like functions, as in gl.Enable(cap) for an instance named gl, but each call
// goes through a pointer that is null until Load has set it. After Load returns false, some
// members may be set and others still null, so the table as a whole must not be used. Every listed
// entry counts towards that result, even one that is rarely called: adding a name to the list
// makes it a requirement for the whole program. Several, such as CreateBuffers, TextureStorage2D
// and ClipControl, entered core OpenGL with version 4.5. Load assigns every member anew, so it can
// be called again after a new context is made current, which matters on Windows, where addresses
// may differ between contexts.
struct SFunctions {
// Turns one entry into one member: X(PFNGLFINISHPROC, Finish) becomes "PFNGLFINISHPROC Finish =
// nullptr;". The initializer matters because a local SFunctions would otherwise hold indeterminate
// pointers before Load, which a null test could not tell from real ones. The pointer types carry
// the platform's calling convention, so nothing has to be added here for it.
#define MEREL_GL_DECLARE(type, name) type name = nullptr;
    // Members are laid out in list order, so adding, removing or moving an entry changes the
    // struct, and every source file that includes this header has to be rebuilt together. The
    // helper macro is undefined right after use to keep it from reaching the includers, while
    // MEREL_GL_FUNCTIONS stays defined because Load expands it again in its own source file.
    MEREL_GL_FUNCTIONS(MEREL_GL_DECLARE)
#undef MEREL_GL_DECLARE

    // False when an entry point is missing: the context is too old for us.
    bool Load();
};

} // namespace platform::gl
