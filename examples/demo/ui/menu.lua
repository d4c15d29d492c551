-- The demo's one screen: a coloured background, a badge image from the package, and a
-- touch layer that moves the badge to where the screen is touched, with a click sound. A
-- touch in the top right corner restarts the game in process.
local M = {}

local sounds = ZunSoundMng:sharedMng()
local click = sounds:loadSnd("click.wav", 1)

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
        if phase == "ended" and x > size.width - 100 and y > size.height - 100 then
            print("demo: restarting")
            Application:getInstance():restart()
        elseif phase == "ended" then
            print("demo: click", tostring(sounds:playSnd(click, 0, 0)))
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
