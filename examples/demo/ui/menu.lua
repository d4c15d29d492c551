-- The demo's one screen: a coloured background, a badge image from the package, and a
-- touch layer that moves the badge to where the screen is touched.
local M = {}

function M.show()
    local director = Director:getInstance()
    local size = director:getWinSize()
    local scene = Scene:create()

    scene:addChild(LayerColor:create(Color4B(30, 60, 110, 255)))
    local band = LayerColor:create(Color4B(240, 200, 40, 255), size.width, size.height / 8)
    scene:addChild(band)

    local badge = Sprite:create("badge.png")
    badge:setPosition(size.width / 2, size.height / 2)
    badge:setScale(3)
    scene:addChild(badge, 1)

    local touches = Layer:create()
    touches:registerScriptTouchHandler(function(phase, x, y, id)
        print("demo: touch", phase, math.floor(x), math.floor(y))
        if phase == "ended" then
            badge:stopAllActions()
            badge:runAction(MoveTo:create(0.25, Point(x, y)))
        end
        return true
    end)
    touches:setTouchEnabled(true)
    scene:addChild(touches, 2)

    director:runWithScene(scene)
    print("demo: scene built", size.width, size.height)
end

return M
