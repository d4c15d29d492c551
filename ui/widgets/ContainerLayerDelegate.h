#pragma once
// What a ContainerLayer reports: every scroll and zoom of a container, and the end of a
// drag, whose answer decides whether the content flings on (true) or stops where the
// finger left it (false).

class ContainerLayer;

class ContainerLayerDelegate {
public:
    virtual ~ContainerLayerDelegate() = default;
    virtual void scrollViewDidScroll(ContainerLayer* layer) = 0;
    virtual void scrollViewDidZoom(ContainerLayer* layer) = 0;
    virtual bool scrollViewMoveEnd(ContainerLayer* layer) = 0;
};
