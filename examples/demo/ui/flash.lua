-- The Flash screen: the demo's movie (flash.swf, 480 x 320, made by
-- tests/support/FlashDemoMovie.cpp) fills the window through a SwfRootLayer; on its panel
-- a gradient shape with an outline, a line, the word FLASH in the movie's own font and a
-- bitmap show what the player draws. A Lua listener of the movie's "enterFrame" puts its
-- clip "marker" where the root's mouse is, so a tap leaves the marker at the tapped place.
-- A tap on the button "btnOk" plays its "pressed" and "released" frames, and its Lua
-- "click" listener lights the lamp.
local M = {}

function M.show()
    local director = Director:getInstance()
    local scene = Scene:create()
    local layer = swf.SwfRootLayer:create()
    scene:addChild(layer)
    layer:LoadRootSWF("flash.swf")

    local root = layer:GetRootSprite()
    local marker = root:getChildByName("marker")
    local x, y = swf.ASValue(), swf.ASValue()
    local shown
    root:addEventListener("enterFrame", function()
        root:getStandardMember(swf.M_XMOUSE, x)
        root:getStandardMember(swf.M_YMOUSE, y)
        marker:setStandardMember(swf.M_X, x)
        marker:setStandardMember(swf.M_Y, y)
        local at = x:toInt() .. " " .. y:toInt()
        if at ~= shown then
            shown = at
            print("demo: flash marker", at)
        end
    end, false, 0)

    local button = root:getChildByName("btnOk")
    local lamp = tolua.cast(root:getChildByName("lamp"), "SpriteInstance")
    button:addEventListener("click", function(_, event)
        lamp:gotoLabeledFrame("on")
        print("demo: flash click", event:getASEvent():getType(), button:getName())
    end, false, 0)

    director:replaceScene(scene)
    local fx = layer:GetRoot()
    print("demo: flash", fx:getMovieWidth(), fx:getMovieHeight(), root:getChildCount(), marker:getName())
end

return M
