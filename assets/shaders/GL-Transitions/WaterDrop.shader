// A ripple spreads from the centre over the picture transitioned from, which blends into the picture
// transitioned to.
#shader GL-Transitions/WaterDrop
#property _MainTex texture black
#property _ToTexture texture black
#property progress float 0
#property ratio float 1
#property amplitude float 30
#property speed float 30
#blend 1 0 0

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);  // the quad spans clip space: the whole target
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
uniform float amplitude;
uniform float speed;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 away = v_uv - vec2(0.5);
    float distance = length(away);
    vec4 to = texture(_ToTexture, v_uv);
    vec2 offset = vec2(0.0);
    if (distance <= progress && distance > 0.0) {
        offset = away / distance * sin(distance * amplitude - progress * speed) * 0.03 * (1.0 - progress);
    }
    vec4 from = texture(_MainTex, clamp(v_uv + offset, 0.0, 1.0));
    fragColor = vec4(mix(from.rgb, to.rgb, progress), 1.0);
}
