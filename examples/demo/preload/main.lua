-- Entry script of the demo package: the library runs it at start-up.
local ui = require "ui.menu"

print("demo: preload/main", 1, nil, true, {})

function applicationDidEnterBackground()
    print("demo: entering the background")
end

function applicationWillEnterForeground()
    print("demo: back in the foreground")
end

ui.show()
