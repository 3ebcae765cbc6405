#pragma once
// A line through a list of points, drawn as a flat band that faces the camera, its width and
// colour running from the start values to the end values along its length.
#include "platform/render/Renderer.h"

#include <vector>

namespace kz {

class LineRenderer : public Renderer {
public:
    LineRenderer();
    ~LineRenderer() override;

    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are local to the object
    bool loop = false;          // joins the last point to the first
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};

    static void reflect(TypeBuilder<LineRenderer>& t);
    static ComponentRange<LineRenderer> instances();

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; a negative count is taken as 0.
    void setPositionCount(int count);
    // Out of range indices are logged and ignored.
    void setPosition(int index, const Vec3& p);
    Vec3 getPosition(int index) const;
    void setPositions(std::vector<Vec3> points) { positions = std::move(points); }
    void setWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    void setColors(const Color& start, const Color& end) {
        startColor = start;
        endColor = end;
    }

protected:
    const char* defaultShader() const override { return "unlit"; }
};

}  // namespace kz
