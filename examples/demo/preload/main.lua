-- Entry script of the demo package: the library runs it at start-up.
local ui = require "ui.menu"

print("demo: preload/main", 1, nil, true, {})

function applicationDidEnterBackground()
    print("demo: entering the background")
end

function applicationWillEnterForeground()
    print("demo: back in the foreground")
end

-- The music loops on the music channel (1). Both sounds were made with sox:
--   sox -n -r 22050 -c 1 -b 16 theme.wav synth 0.4 pluck C4 : synth 0.4 pluck E4 : synth 0.4 pluck G4 \
--       : synth 0.4 pluck E4 : synth 0.4 pluck A3 : synth 0.4 pluck C4 : synth 0.4 pluck E4 : synth 0.4 pluck C4
--   sox -n -r 22050 -c 1 -b 16 click.wav synth 0.12 square 1200 fade 0 0.12 0.1 vol 0.4
local sounds = ZunSoundMng:sharedMng()
local theme = sounds:loadSnd("theme.wav", 1)
sounds:playSnd(theme, 1)
print("demo: music", tostring(sounds:Isbackgroundplaying()))

ui.show()
