-- The rich-text screen: a panel of markup shown by HtmlCtrl. Fonts of several sizes and
-- colours, a centred title, text wrapped to the panel's width, a table with the badge
-- image, and a lua tag whose function (named by its functionToString id) makes a node.
local M = {}

local function markup(swatch)
    return table.concat({
        '<font align="center" size="40" color="#ffd659">Rich text</font>',
        '<br/>',
        '<font size="24">Markup becomes cells, cells become lines: this paragraph wraps ',
        'at the width of the panel and keeps its words whole.</font>',
        '<br/>',
        '<font size="24" color="#ff7070">Red,</font>',
        '<font size="24" color="#70ff70" left="1">green</font>',
        '<font size="24" left="1">and</font>',
        '<font size="24" color="#80a0ff" left="1">blue</font>',
        '<font size="24" left="1">runs share a line.</font>',
        '<br/>',
        '<font size="24" color="#c0c8ff">中文也能排版，按字断行。</font>',
        '<br/>',
        '<table cellspacing="10"><tr>',
        '<td><img src="badge.png"/></td>',
        '<td valign="middle"><font size="22">A table cell beside the badge,</font><br/>',
        '<font size="22" color="#ffd659">and a node made by a script:</font></td>',
        '<td valign="middle"><lua create="', swatch, '"/></td>',
        '</tr></table>',
    })
end

function M.show()
    local director = Director:getInstance()
    local size = director:getWinSize()
    local scene = Scene:create()
    scene:addChild(LayerColor:create(Color4B(20, 24, 40, 255)))
    local panel = LayerColor:create(Color4B(45, 55, 90, 255), size.width - 120, size.height - 80)
    panel:setPosition(60, 40)
    scene:addChild(panel)

    local swatch = functionToString(function()
        return LayerColor:create(Color4B(240, 200, 40, 255), 120, 48)
    end)
    local text = HtmlCtrl:create("")
    text:setAnchorPoint(Point(0, 0))
    text:setContentSize(Size(size.width - 160, size.height - 120))
    text:setPosition(80, 60)
    text.Text = markup(swatch)
    scene:addChild(text, 1)

    director:replaceScene(scene)
    print("demo: rich text", text.Width, text.Height)
end

return M
