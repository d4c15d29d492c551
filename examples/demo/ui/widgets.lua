-- The widgets screen: a list of rows in a ContainerLayer, clipped to its view and
-- scrolled by touch, and a TextFieldWithCursor that opens the keyboard when tapped.
local M = {}

local ROWS, ROW_HEIGHT = 12, 60
local VIEW = Size(400, 400)

local function list()
    local rows = LayerColor:create(Color4B(0, 0, 0, 0), VIEW.width, ROWS * ROW_HEIGHT)
    for i = 1, ROWS do
        local shade = i % 2 == 0 and Color4B(70, 130, 180, 255) or Color4B(90, 160, 90, 255)
        local row = LayerColor:create(shade, VIEW.width, ROW_HEIGHT - 4)
        row:setPosition(0, (ROWS - i) * ROW_HEIGHT + 2)
        local label = LabelTTF:create("Row " .. i, "system", 28)
        label:setPosition(VIEW.width / 2, (ROW_HEIGHT - 4) / 2)
        row:addChild(label)
        rows:addChild(row)
    end
    local layer = ContainerLayer:create(VIEW)
    layer:setPosition(80, 120)
    -- Vertical, not bounceable; the first row at the top of the view.
    layer:addContainer(rows, false, true, 1, false)
    rows:setPosition(0, VIEW.height - ROWS * ROW_HEIGHT)
    layer:setMoveEndCallFunc(function(l)
        print("demo: list released")
        return true
    end)
    return layer
end

local function textField()
    local field = TextFieldWithCursor:create()
    field:setFontSize(32)
    field:setDimensions(Size(380, 44))
    field:setHorizontalAlignment(0)
    field:setPlaceHolder("Tap to type")
    field:setPosition(720, 500)
    field:setMaxChar(20)
    field.CursorColor = Color4B(255, 255, 255, 255)
    field.CursorWidth = 3
    field:registerOnCharEventHandler(function(f, text, count)
        print("demo: typed", text, count)
        return false
    end)
    return field
end

function M.show()
    local director = Director:getInstance()
    local scene = Scene:create()
    scene:addChild(LayerColor:create(Color4B(25, 30, 45, 255)))
    local title = LabelTTF:create("Widgets", "system", 40)
    title:setPosition(280, 580)
    scene:addChild(title)

    local frame = LayerColor:create(Color4B(200, 200, 210, 255), VIEW.width + 8, VIEW.height + 8)
    frame:setPosition(76, 116)
    scene:addChild(frame)
    scene:addChild(list())

    local box = LayerColor:create(Color4B(60, 70, 100, 255), 400, 56)
    box:setPosition(520, 472)
    scene:addChild(box)
    scene:addChild(textField())

    director:replaceScene(scene)
    print("demo: widgets")
end

return M
