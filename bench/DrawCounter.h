#pragma once
// Draw calls, counted by standing in front of GL's own entry points (through epoxy's function
// pointers): every glDrawElements, glDrawArrays and their instanced forms counts one call;
// instances() adds up what they drew (an instanced call counts each of its instances),
// triangles() the triangles (a list's vertices over three, times the instances).
#include <SDL.h>
#include <epoxy/gl.h>

namespace kzbench {

struct DrawCounter {
    static long long& calls() {
        static long long n = 0;
        return n;
    }
    static long long& instances() {
        static long long n = 0;
        return n;
    }
    static long long& triangles() {
        static long long n = 0;
        return n;
    }
    static void reset() { calls() = instances() = triangles() = 0; }
    // Needs the window's GL context to be current; false when GL's entry points are not found.
    static bool install() {
        static PFNGLDRAWELEMENTSPROC elements = nullptr;
        static PFNGLDRAWARRAYSPROC arrays = nullptr;
        static PFNGLDRAWELEMENTSINSTANCEDPROC elementsInstanced = nullptr;
        static PFNGLDRAWARRAYSINSTANCEDPROC arraysInstanced = nullptr;
        if (elements) return true;
        elements = reinterpret_cast<PFNGLDRAWELEMENTSPROC>(SDL_GL_GetProcAddress("glDrawElements"));
        arrays = reinterpret_cast<PFNGLDRAWARRAYSPROC>(SDL_GL_GetProcAddress("glDrawArrays"));
        elementsInstanced =
            reinterpret_cast<PFNGLDRAWELEMENTSINSTANCEDPROC>(SDL_GL_GetProcAddress("glDrawElementsInstanced"));
        arraysInstanced =
            reinterpret_cast<PFNGLDRAWARRAYSINSTANCEDPROC>(SDL_GL_GetProcAddress("glDrawArraysInstanced"));
        if (!elements || !arrays || !elementsInstanced || !arraysInstanced) return false;
        epoxy_glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            ++calls(), ++instances();
            if (mode == GL_TRIANGLES) triangles() += count / 3;
            elements(mode, count, type, indices);
        };
        epoxy_glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            ++calls(), ++instances();
            if (mode == GL_TRIANGLES) triangles() += count / 3;
            arrays(mode, first, count);
        };
        epoxy_glDrawElementsInstanced = [](GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n) {
            ++calls(), instances() += n;
            if (mode == GL_TRIANGLES) triangles() += static_cast<long long>(count / 3) * n;
            elementsInstanced(mode, count, type, indices, n);
        };
        epoxy_glDrawArraysInstanced = [](GLenum mode, GLint first, GLsizei count, GLsizei n) {
            ++calls(), instances() += n;
            if (mode == GL_TRIANGLES) triangles() += static_cast<long long>(count / 3) * n;
            arraysInstanced(mode, first, count, n);
        };
        return true;
    }
};

}  // namespace kzbench
