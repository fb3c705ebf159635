! Statements whose parameter blocks the layout test reads field by field: each specifier
! holds a value no other field holds.
program layout_probe
  implicit none
  integer :: ios, n
  integer(8) :: sz
  character(len=23) :: msg
  character(len=7) :: line
  character(len=5) :: table(3)
  n = 0
  open(41, file='probe.dat', status='NEW', access='SEQUENTIAL', form='FORMATTED', &
       recl=77, blank='ZERO', position='APPEND', action='WRITE', delim='QUOTE', pad='NO', &
       iostat=ios, err=10, iomsg=msg)
  write(42, '(I9)', rec=123456789012_8, iostat=ios, iomsg=msg) n
  read(43, '(A3)', advance='NO', size=sz, eor=10, end=10) line
  write(line, *) n
  read(table, '(A)') line
  close(44, status='DELETE', iostat=ios, err=10)
  rewind(45, iostat=ios, iomsg=msg, err=10)
  call inquiries()
  call dec_statements()
10 continue

contains

  ! INQUIRE by unit with every specifier the bridge answers, each text of its own length; by
  ! file with specifiers of the second flag word.
  subroutine inquiries()
    use iso_c_binding, only: c_char, c_int, c_int64_t
    interface
      ! The stand-in's own routines: what its INQUIRE stored, as the variables hold it.
      subroutine probe_text(text, length) bind(c)
        import :: c_char, c_int
        character(kind=c_char) :: text(*)
        integer(c_int), value :: length
      end subroutine probe_text
      subroutine probe_number(value) bind(c)
        import :: c_int64_t
        integer(c_int64_t), value :: value
      end subroutine probe_number
    end interface
    logical :: ex, op, nd, pend
    integer(8) :: rl, nr
    character(len=11) :: nm
    character(len=12) :: ac
    character(len=13) :: sq
    character(len=14) :: dr
    character(len=15) :: fm
    character(len=16) :: fd
    character(len=17) :: uf
    character(len=18) :: bl
    character(len=19) :: ps
    character(len=20) :: an
    character(len=21) :: rd
    character(len=22) :: wr
    character(len=24) :: rw
    character(len=25) :: dl
    character(len=26) :: pd
    inquire(46, exist=ex, opened=op, number=n, named=nd, name=nm, access=ac, sequential=sq, &
            direct=dr, form=fm, formatted=fd, unformatted=uf, recl=rl, nextrec=nr, blank=bl, &
            position=ps, action=an, read=rd, write=wr, readwrite=rw, delim=dl, pad=pd, &
            iostat=ios, err=20)
    call probe_number(int(transfer(ex, 0), c_int64_t))
    call probe_number(int(transfer(op, 0), c_int64_t))
    call probe_number(int(n, c_int64_t))
    call probe_number(int(transfer(nd, 0), c_int64_t))
    call probe_number(rl)
    call probe_number(nr)
    call probe_text(nm, len(nm))
    call probe_text(ac, len(ac))
    call probe_text(sq, len(sq))
    call probe_text(dr, len(dr))
    call probe_text(fm, len(fm))
    call probe_text(fd, len(fd))
    call probe_text(uf, len(uf))
    call probe_text(bl, len(bl))
    call probe_text(ps, len(ps))
    call probe_text(an, len(an))
    call probe_text(rd, len(rd))
    call probe_text(wr, len(wr))
    call probe_text(rw, len(rw))
    call probe_text(dl, len(dl))
    call probe_text(pd, len(pd))
    inquire(file='probe.dat', pending=pend, convert=nm)
20  continue
  end subroutine inquiries
end program layout_probe
