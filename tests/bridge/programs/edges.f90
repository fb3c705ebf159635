! One case per run, chosen by the number on standard input: specifiers and items at the edges
! of what the bridges map. Character specifiers come as expressions (TRIM, ADJUSTL), whose
! temporaries the compiled code may free as soon as it has handed them over. gfortran builds
! this with -fdec, for CARRIAGECONTROL= and the flag bit -fdec sets on every transfer.
program edges
  implicit none
  integer :: k
  character(len=300) :: long
  read(*,*) k
  select case (k)
  case (1)
    call every_specifier('keys.dat', 'REPLACE', '  SEQUENTIAL', 'FORMATTED', 'READWRITE', &
                         'REWIND', '  ZERO', 'NO', '  QUOTE', 'LIST', 'NO', 'KEEP')
  case (2)
    ! A name longer than the statement's room for texts, blank-padded.
    long = 'long_name_of_a_file_with_carriage_control.dat'
    call carriage_control(long, '  FORTRAN', '  KEEP')
  case (3)
    call wrong_values('keys.dat', 'BOGUS', 'NONE', 'MAYBE', 'DELETE')
  case (4)
    call next_record()
  case (5)
    call integer_8_results()
  case (6)
    call long_text_results()
  case (7)
    call delim_answers()
  case (8)
    call trailing_nuls()
  case (9)
    call logical_2_read()
  case (10)
    call nested(8)
  case (11)
    call nested(9)
  end select

contains

  subroutine every_specifier(name, status, access, form, action, position, blank, pad, delim, &
                             cc, advance, keep)
    character(len=*), intent(in) :: name, status, access, form, action, position, blank, pad, &
                                    delim, cc, advance, keep
    character(len=12) :: a(8)
    logical :: exist
    integer :: ios
    open(3, file=trim(name), status=trim(status), access=adjustl(access), form=trim(form), &
         action=trim(action), position=trim(position), blank=adjustl(blank), pad=trim(pad), &
         delim=adjustl(delim), carriagecontrol=trim(cc), iostat=ios)
    write(*, '(1X,A,I6)') 'open', ios
    inquire(3, name=a(1), access=a(2), form=a(3), action=a(4), position=a(5), blank=a(6), &
            pad=a(7), delim=a(8))
    write(*, '(1X,8(A,1X))') (trim(a(ios)), ios = 1, 8)
    write(3, '(A)', advance=trim(advance)) 'ab'
    write(3, '(A)') 'cd'
    inquire(file=trim(name), exist=exist)
    close(3, status=trim(keep), iostat=ios)
    write(*, '(1X,A,L2,I6)') 'exist, close', exist, ios
  end subroutine every_specifier

  subroutine carriage_control(name, cc, keep)
    character(len=*), intent(in) :: name, cc, keep
    integer :: ios
    open(3, file=adjustl(name), carriagecontrol=adjustl(cc), iostat=ios)
    write(*, '(1X,A,I6)') 'open', ios
    write(3, '(A)') ' one'
    write(3, '(A)') ' two'
    close(3, status=adjustl(keep))
  end subroutine carriage_control

  ! Each wrong word gives the run-time's status for it, which a text read from freed storage
  ! would not.
  subroutine wrong_values(name, status, cc, advance, delete)
    character(len=*), intent(in) :: name, status, cc, advance, delete
    integer :: ios
    logical :: exist
    open(3, file=trim(name), status=trim(status), iostat=ios)
    write(*, '(1X,A,I6)') 'status', ios
    open(3, file=trim(name), carriagecontrol=trim(cc), iostat=ios)
    write(*, '(1X,A,I6)') 'carriage control', ios
    open(3, file=trim(name))
    write(3, '(A)', advance=trim(advance), iostat=ios) 'x'
    write(*, '(1X,A,I6)') 'advance', ios
    close(3, status=trim(delete))
    inquire(file=trim(name), exist=exist)
    write(*, '(1X,A,L2)') 'exist', exist
  end subroutine wrong_values

  ! NEXTREC= in variables of each kind, set beforehand: where the next record is undefined
  ! (a unit not connected, a sequential unit, a file by name, a missing file), and on a
  ! direct-access unit after record 3.
  subroutine next_record()
    integer(1) :: n1
    integer(2) :: n2
    integer(4) :: n4
    integer(8) :: n8
    open(3, file='seq.dat', status='REPLACE')
    open(4, file='direct.dat', access='DIRECT', recl=8, form='FORMATTED')
    write(4, '(I8)', rec=3) 33
    n1 = -5; n2 = -5; n4 = -5; n8 = -5
    inquire(9, nextrec=n1)
    inquire(9, nextrec=n2)
    inquire(9, nextrec=n4)
    inquire(9, nextrec=n8)
    write(*, '(1X,A,5I4)') 'not connected', n1, n2, n4, halves(n8)
    n1 = -5; n2 = -5; n4 = -5; n8 = -5
    inquire(3, nextrec=n1)
    inquire(3, nextrec=n2)
    inquire(3, nextrec=n4)
    inquire(3, nextrec=n8)
    write(*, '(1X,A,5I4)') 'sequential', n1, n2, n4, halves(n8)
    n4 = -5; n8 = -5
    inquire(file='seq.dat', nextrec=n4)
    inquire(file='missing.dat', nextrec=n8)
    write(*, '(1X,A,3I4)') 'by file, missing', n4, halves(n8)
    n1 = -5; n2 = -5; n4 = -5; n8 = -5
    inquire(4, nextrec=n1)
    inquire(4, nextrec=n2)
    inquire(4, nextrec=n4)
    inquire(4, nextrec=n8)
    write(*, '(1X,A,5I4)') 'direct', n1, n2, n4, halves(n8)
  end subroutine next_record

  ! INTEGER(8) variables whose upper halves held other bits: each takes the whole value.
  subroutine integer_8_results()
    integer(8), parameter :: other = 1234567890123456789_8
    integer(8) :: number, recl, nextrec
    open(4, file='direct.dat', access='DIRECT', recl=8, form='FORMATTED')
    write(4, '(I8)', rec=2) 22
    number = other; recl = other; nextrec = other
    inquire(4, number=number, recl=recl, nextrec=nextrec)
    write(*, '(1X,6I11)') halves(number), halves(recl), halves(nextrec)
    number = other; recl = other
    inquire(9, number=number, recl=recl)
    write(*, '(1X,4I11)') halves(number), halves(recl)
  end subroutine integer_8_results

  ! Character results longer than their answers: each tail is blanks, shown up to the '|'.
  subroutine long_text_results()
    character(len=24) :: t(15)
    integer :: i
    open(3, file='text.dat', status='REPLACE')
    t = repeat('*', 24)
    inquire(3, name=t(1), access=t(2), sequential=t(3), direct=t(4), form=t(5), &
            formatted=t(6), unformatted=t(7), blank=t(8), position=t(9), action=t(10), &
            read=t(11), write=t(12), readwrite=t(13), delim=t(14), pad=t(15))
    do i = 1, 15
      write(*, '(1X,2A)') t(i), '|'
    end do
  end subroutine long_text_results

  ! DELIM= as OPEN gave it, as the default gives it, and on an unformatted unit.
  subroutine delim_answers()
    character(len=10) :: d(5)
    open(3, file='d1.dat', delim='APOSTROPHE')
    open(4, file='d2.dat', delim='QUOTE')
    open(7, file='d3.dat', delim='NONE')
    open(8, file='d4.dat')
    open(9, file='d5.dat', form='UNFORMATTED')
    inquire(3, delim=d(1))
    inquire(4, delim=d(2))
    inquire(7, delim=d(3))
    inquire(8, delim=d(4))
    inquire(9, delim=d(5))
    write(*, '(1X,5(A,1X))') (trim(d(k)), k = 1, 5)
  end subroutine delim_answers

  ! A name ended by NULs, as C code passes it, names the file without them.
  subroutine trailing_nuls()
    logical :: exist, opened
    integer :: number
    character(len=12) :: name
    open(3, file='nul.dat' // achar(0) // achar(0), status='REPLACE')
    write(3, '(A)') 'x'
    inquire(file='nul.dat' // achar(0), exist=exist, opened=opened, number=number, name=name)
    write(*, '(1X,2L2,I3,1X,A)') exist, opened, number, trim(name)
    close(3)
    inquire(file='nul.dat' // achar(0) // achar(0) // achar(0), exist=exist)
    write(*, '(1X,L2)') exist
  end subroutine trailing_nuls

  ! LOGICAL(2) items read, a scalar and an array, over storage of other bits: each takes the
  ! whole value, 1 or 0.
  subroutine logical_2_read()
    logical(2) :: v, a(3)
    integer(2) :: iv, ia(3)
    equivalence (v, iv), (a, ia)
    integer :: j
    character(len=12) :: line = 'T F T F'
    do j = 1, 2
      iv = -1
      ia = [256_2, -1_2, 256_2]
      if (j == 1) then
        read(line, *) v, a
      else
        read(line, '(4L2)') a, v
      end if
      write(*, '(1X,4I6)') iv, ia
    end do
  end subroutine logical_2_read

  ! An INTEGER(8) as its two halves, low first: the run-time writes no INTEGER(8) with I.
  function halves(v)
    integer(8), intent(in) :: v
    integer :: halves(2)
    halves = transfer(v, halves)
  end function halves

  ! Statements nested through functions called in their item lists, levels deep.
  subroutine nested(levels)
    integer, intent(in) :: levels
    character(len=40) :: line
    write(line, '(I2,A)') deeper(levels - 1), ' levels'
    write(*, '(1X,A)') trim(line)
  end subroutine nested

  recursive integer function deeper(n) result(r)
    integer, intent(in) :: n
    character(len=4) :: text
    if (n == 0) then
      r = 1
      return
    end if
    write(text, '(I4)') deeper(n - 1) + 1
    read(text, *) r
  end function deeper

end program edges
