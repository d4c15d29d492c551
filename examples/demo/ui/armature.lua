-- The skeletal-armature screen: the robot's skeleton and texture atlas, converted from
-- their XML into the binary forms in the writable directory, loaded into a factory,
-- and one armature built from them standing on a floor, waving for ever.
local M = {}

local factory

-- The factory with the robot's data, made once and kept for the rest of the game.
local function robotFactory()
    if factory then return factory end
    local dir = FilePackage.getWritablePath()
    DBones.DBNodeFactory:skeletonData2Bin("robot_ske.xml", dir .. "robot_ske.bin")
    DBones.DBNodeFactory:textureAtlas2Bin("robot_tex.xml", dir .. "robot_tex.bin")
    factory = DBones.DBNodeFactory:create()
    factory:retain()
    factory:addSkeletonData(dir .. "robot_ske.bin")
    factory:addTextureAtlas(dir .. "robot_tex.bin")
    return factory
end

function M.show()
    local director = Director:getInstance()
    local size = director:getWinSize()
    local scene = Scene:create()
    scene:addChild(LayerColor:create(Color4B(28, 36, 52, 255)))
    local floor = LayerColor:create(Color4B(70, 90, 60, 255), size.width, 185)
    scene:addChild(floor)

    local robot = robotFactory():buildArmature("robot", "", "Robot")
    robot:setPosition(size.width / 2, 180)
    robot:setScale(3)
    robot:addEventListener(103, function(event)
        print("demo: armature event", event)
    end)
    scene:addChild(robot, 1)
    robot:getAnimation():gotoAndPlay("wave")

    director:replaceScene(scene)
    print("demo: armature", tolua.type(robot), robot:getBone("armR") ~= nil)
end

return M
