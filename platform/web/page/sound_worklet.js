// The page's sound: 48 kHz samples from the program, queued and played a fixed number of
// samples behind it. The queue is filled before it plays, and again after it ran dry: an
// underrun, counted, unless the program said that silence follows (a null message), since it
// sends no silence. When the queue holds far more than its target (the audio clock runs slower
// than the page's) the oldest samples are left out.
class QuinzelotSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.target = options.processorOptions.targetSamples;
    this.pieces = [];
    this.offset = 0;      // into pieces[0]
    this.queued = 0;
    this.playing = false;
    this.underruns = 0;
    this.silenceFollows = true;
    this.dropped = 0;
    this.played = 0;
    this.fillSum = 0;
    this.fillCount = 0;
    // Where the output runs at another rate, each output sample takes the nearest input one.
    this.step = 48000 / sampleRate;
    this.position = 0;
    this.framesToReport = sampleRate / 4;
    this.port.onmessage = (message) => this.receive(message.data);
  }

  receive(samples) {
    if (samples === null) {
      this.silenceFollows = true;
      return;
    }
    this.silenceFollows = false;
    this.pieces.push(samples);
    this.queued += samples.length;
    this.fillSum += this.queued;
    this.fillCount += 1;
    if (this.queued > this.target * 2) {
      this.skip(this.queued - this.target);
    }
  }

  skip(count) {
    this.dropped += count;
    this.queued -= count;
    while (count > 0) {
      const left = this.pieces[0].length - this.offset;
      if (count < left) {
        this.offset += count;
        return;
      }
      count -= left;
      this.pieces.shift();
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= this.target) {
      this.playing = true;
    }
    for (let i = 0; i < out.length; i++) {
      if (!this.playing) {
        out[i] = 0;
        continue;
      }
      const piece = this.pieces[0];
      out[i] = piece[this.offset];
      this.position += this.step;
      while (this.position >= 1 && this.queued > 0) {
        this.position -= 1;
        this.offset += 1;
        this.queued -= 1;
        this.played += 1;
        if (this.offset === this.pieces[0].length) {
          this.pieces.shift();
          this.offset = 0;
        }
      }
      if (this.queued === 0) {
        this.playing = false;
        if (!this.silenceFollows) this.underruns += 1;
      }
    }
    this.framesToReport -= out.length;
    if (this.framesToReport <= 0) {
      this.framesToReport = sampleRate / 4;
      this.port.postMessage({
        underruns: this.underruns, dropped: this.dropped, played: this.played,
        meanFillSamples: this.fillCount ? this.fillSum / this.fillCount : 0,
      });
    }
    return true;
  }
}
registerProcessor('quinzelot-sound', QuinzelotSound);
